#include "services/quibix_connectivity.h"

#include "platform/app/application.h"

bool QuibixConnectivity::Reachable() {
    return platform::Application::internetReachability() != platform::NetworkReachability::NotReachable;
}

void QuibixConnectivity::PingTest(std::function<void(bool)> done) {
    if (done) done(false);
}
