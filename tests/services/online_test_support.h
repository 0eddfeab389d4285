// Shared fixture of the online-services tests: a test engine with the application object, and a
// pump that lets HTTP transfers and file reads finish before each frame, so results arrive in a
// known frame without sleeping.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "foundation/global.h"
#include "platform/http/http_client.h"
#include "platform/testing/test_engine.h"
#include "platform/threads/worker_pool.h"
#include "services/quibix_http.h"

struct OnlineTest : ::testing::Test {
    platform::testing::TestEngine t;
    Global* global = nullptr;

    void SetUp() override {
        Global::ResetStaticsForTests();
        QuibixHttp::ResetForTests();
        global = t->CreateObject("Global")->AddComponent<Global>();
    }
    void TearDown() override {
        Settle();
        Global::ResetStaticsForTests();
        QuibixHttp::ResetForTests();
    }
    // Waits for every transfer and file read in flight; runs no frame.
    static void Settle() {
        EXPECT_TRUE(platform::http::Client::Shared().WaitForIdle(std::chrono::seconds(10))) << "a transfer did not finish";
        platform::WorkerPool::Shared().WaitForIdle();
    }
    // One frame after the work in flight has finished.
    void Frame() {
        Settle();
        t.Step();
    }
    // Frames (each after the work in flight) until `done` holds; false after `frames` frames.
    bool PumpUntil(const std::function<bool()>& done, int frames = 20) {
        for (int i = 0; i < frames && !done(); ++i) Frame();
        return done();
    }
};
