#pragma once
// A shown window over the application server in-process on the reference database, for the tests of the
// clinics' and the settings' screens: the dialogs a test scripts must all have been used when it ends, and
// the reads those tests share (one value of a statement, a list's column, a row chosen by a value).

#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "os/EventLoop.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace steward::testing {

class ScreenTest : public common::testing::ExecutorTest {
protected:
    explicit ScreenTest(int width = 1000, int height = 700) : width_(width), height_(height) {}

    std::unique_ptr<vcl::TForm> window;
    vcl::TDialogScript dialogs;

    void SetUp() override {
        ExecutorTest::SetUp();
        window = std::make_unique<vcl::TForm>(nullptr);
        window->SetBounds(0, 0, width_, height_);
        window->Show();
    }
    void TearDown() override {
        EXPECT_EQ(dialogs.Problems(), "");
        window.reset();
        os::EventLoop::Main().ProcessMessages();
        ExecutorTest::TearDown();
    }
    // The first value of a statement's first row ("NULL" for a null, "" for no row).
    std::string Scalar(const std::string& sql) {
        data::TClientDataSet ds;
        work->OpenQuery(sql, "clScalar", ds);
        EXPECT_EQ(work->GetErrorText(), "");
        return ds.Active() && !ds.IsEmpty() ? (ds.Fields()[0].IsNull() ? "NULL" : ds.Fields()[0].AsString()) : "";
    }
    // The statements sent to the server so far.
    std::size_t Sent() const { return connection.proxy->commandTexts.size(); }
    // A column of a list's current data, "NULL" for nulls; none while the list has no open data.
    template <class List> static std::vector<std::string> Rows(List& list, const std::string& field) {
        std::vector<std::string> out;
        auto* ds = list.CurrentDataSet();
        if (!ds || !ds->Active()) return out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out.push_back(ds->FieldByName(field).IsNull() ? "NULL" : ds->FieldByName(field).AsString());
        return out;
    }
    // Puts a list on the first row whose field holds the value.
    template <class List> static void Select(List& list, const std::string& field, const std::string& value) {
        auto* ds = list.CurrentDataSet();
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds->FieldByName(field).AsString() == value) return;
        FAIL() << value;
    }

private:
    int width_;
    int height_;
};

} // namespace steward::testing
