/*
 * Registers the functions that carry a component's settings to its copy, with references
 * translated by the copy context.
 */
#include "ui_toolkit/navigation_copiers.h"

#include "foundation/component_copiers.h"
#include "foundation/object_copier.h"
#include "platform/ui/button.h"
#include "ui_toolkit/popup_dialog.h"
#include "ui_toolkit/quibix_scroll_rect.h"

void RegisterNavigationCopiers() {
    using Context = ObjectCopier::CopyContext;
    ObjectCopier::Register<QuibixScrollRect>(
        [](const QuibixScrollRect& from, QuibixScrollRect& to, const Context& c) { CopyScrollRect(from, to, c); });
    ObjectCopier::Register<ScrollToSelected>([](const ScrollToSelected& from, ScrollToSelected& to, const Context& c) {
        to.scrollSpeed = from.scrollSpeed;
        // The other three references are filled again by OnCreate and UpdateScrollToSelected.
        to.m_ScrollRect = c.Map(from.m_ScrollRect);
    });
}

void RegisterPopupCopiers() {
    using Context = ObjectCopier::CopyContext;
    ObjectCopier::Register<PopupDialog>([](const PopupDialog& from, PopupDialog& to, const Context& c) {
        // Running state such as result, closing, shownFrame and the onClosed callbacks is not
        // carried over.
        to.dismissIdx = from.dismissIdx;
        to.immediateResult = from.immediateResult;
        to.firstSelected = c.Map(from.firstSelected);
    });
}
