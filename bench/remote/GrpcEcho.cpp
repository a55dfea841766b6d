/*
 * Runs a gRPC server and a client stub for it in one process and sends strings through them over
 * loopback. The constructor starts the server first, because the channel needs the port it was
 * given. Call then makes one blocking round trip and turns a failed status into an exception.
 */
#include "GrpcEcho.h"

#include <grpcpp/grpcpp.h>

#include <stdexcept>

#include "echo.grpc.pb.h"

namespace grpcbench {

namespace {

class EchoService final : public corvaltbench::Echo::Service {
    grpc::Status Echo(grpc::ServerContext*, const corvaltbench::EchoMessage* in,
                      corvaltbench::EchoMessage* out) override {
        out->set_value(in->value());
        return grpc::Status::OK;
    }
};

} // namespace

// Member order matters: the server holds a plain pointer to the service, so the service is
// declared first and destroyed last.
struct EchoPair::Impl {
    EchoService service;
    std::unique_ptr<grpc::Server> server;
    std::unique_ptr<corvaltbench::Echo::Stub> stub;
};

EchoPair::EchoPair() : impl_(std::make_unique<Impl>()) {
    int port = 0;
    grpc::ServerBuilder builder;
    builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port);
    builder.RegisterService(&impl_->service);
    impl_->server = builder.BuildAndStart();
    // BuildAndStart returns null on failure, and port stays 0 when the address could not be bound.
    if (!impl_->server || port == 0) throw std::runtime_error("gRPC server did not start");
    impl_->stub = corvaltbench::Echo::NewStub(
        grpc::CreateChannel("127.0.0.1:" + std::to_string(port), grpc::InsecureChannelCredentials()));
}

EchoPair::~EchoPair() {
    impl_->stub.reset();
    impl_->server->Shutdown();
}

std::string EchoPair::Call(const std::string& value) {
    corvaltbench::EchoMessage in, out;
    in.set_value(value);
    grpc::ClientContext context;
    grpc::Status status = impl_->stub->Echo(&context, in, &out);
    if (!status.ok()) throw std::runtime_error("gRPC echo failed: " + status.error_message());
    return out.value();
}

} // namespace grpcbench
