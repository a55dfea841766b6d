#pragma once
// A recording wrapper registered under a fiscal driver's ProgID: it passes every call to the emulated
// driver, notes it ("name(arg,arg)", property writes as "name=value") and lets a test act before a chosen
// call. Apart from the register tests' world (KassaTestSupport.h) so that tests over a server of their
// own use it too.

#include "com/Dispatch.h"
#include "rtl/Strings.h"
#include "rtl/Variant.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace common::testing {

class RecordingDriver : public com::IDispatchObject {
public:
    explicit RecordingDriver(com::DispatchPtr inner) : inner_(std::move(inner)) {}

    std::vector<std::string> calls; // methods and property writes, in order
    // Runs before a method call of that name (lower-case); may throw to play a broken call.
    std::function<void(const std::string& name, std::span<rtl::Variant> args)> before;

    com::DispId GetIDOfName(std::string_view name) override { return inner_->GetIDOfName(name); }
    rtl::Variant Invoke(com::DispId id, com::InvokeKind kind, std::span<rtl::Variant> args) override {
        return inner_->Invoke(id, kind, args);
    }
    rtl::Variant InvokeByName(std::string_view name, com::InvokeKind kind, std::span<rtl::Variant> args) override {
        if (kind == com::InvokeKind::PropertyPut) {
            calls.push_back(std::string(name) + "=" + (args.empty() ? "" : args.back().AsString()));
        } else if (kind == com::InvokeKind::Method) {
            std::string text = std::string(name) + "(";
            for (std::size_t i = 0; i < args.size(); ++i) text += (i ? "," : "") + args[i].AsString();
            calls.push_back(text + ")");
            if (before) before(rtl::LowerCase(name), args);
        }
        return inner_->InvokeByName(name, kind, args);
    }

    // The calls of a method name ("setParam", "queryData", ...), with their arguments.
    std::vector<std::string> Of(const std::string& method) const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.rfind(method + "(", 0) == 0) out.push_back(c);
        return out;
    }
    int Count(const std::string& method) const { return static_cast<int>(Of(method).size()); }
    // The method calls only (names), without setParam and getParam reads.
    std::vector<std::string> Commands() const {
        std::vector<std::string> out;
        for (const auto& c : calls) {
            const auto name = c.substr(0, c.find('('));
            if (c.find('(') == std::string::npos || name == "setParam" || name.rfind("getParam", 0) == 0 ||
                name == "errorCode" || name == "errorDescription")
                continue;
            out.push_back(name);
        }
        return out;
    }

private:
    com::DispatchPtr inner_;
};

} // namespace common::testing
