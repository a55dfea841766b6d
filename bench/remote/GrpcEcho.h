#pragma once
// A gRPC C++ unary echo on loopback TCP: the anchor the small call of the remote layer is measured beside.
// Built only where gRPC is installed (CORVALT_BENCH_GRPC).

#include <memory>
#include <string>

namespace grpcbench {

class EchoPair {
public:
    EchoPair(); // a server on 127.0.0.1 (a free port) and a client channel to it
    ~EchoPair();
    // One unary call; returns the echoed bytes.
    std::string Call(const std::string& value);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace grpcbench
