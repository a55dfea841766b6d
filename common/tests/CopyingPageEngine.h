#pragma once
// A page engine for tests of select-all and copy: it shows a document as it was given and, once all is
// selected, gives it as the selection's HTML (and its text without tags), as a browser's copy does.
// Installed with web::InstallEngine for the test's lifetime.

#include "web/Chromium.h"
#include "web/Engine.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace common::testing {

class CopyingView : public web::TEngineView {
public:
    explicit CopyingView(web::TEngineEvents events) : events_(std::move(events)) {}
    void SetContent(const std::string& bytes, const std::string&, const std::string& baseUrl) override {
        shown_ = bytes;
        url_ = baseUrl;
        selected_ = false;
        ended_ = false;
    }
    std::string MainFrameSource() override { return shown_; }
    void RunScript(const std::string&) override {}
    std::string Evaluate(const std::string&) override { return {}; }
    void SelectAll() override { selected_ = true; }
    web::TSelection Selection() override {
        if (!selected_) return {};
        std::string text;
        bool inTag = false;
        for (char c : shown_) {
            if (c == '<') inTag = true;
            else if (c == '>') inTag = false;
            else if (!inTag) text += c;
        }
        return {text, shown_};
    }
    void PrintToPdf(const std::string&) override {}
    void PrintWithPreview() override {}
    void SetEnabled(bool) override {}
    void SetZoomFactor(double) override {}
    void SetAllowedOrigins(const std::vector<std::string>&) override {}
    void Place(int, int, int, int, bool) override {}
    void Focus(bool) override {}
    void Pump(int) override {
        if (ended_) return;
        ended_ = true;
        events_.LoadFinished(true, url_, true);
    }

private:
    web::TEngineEvents events_;
    std::string shown_, url_;
    bool selected_ = false, ended_ = true;
};

class CopyingEngine : public web::TEngine {
public:
    std::string Name() const override { return "copying page engine"; }
    std::unique_ptr<web::TEngineView> CreateView(web::TChromium&, web::TEngineEvents events) override {
        return std::make_unique<CopyingView>(std::move(events));
    }
};

} // namespace common::testing
