#pragma once
// The access screens over the real application server in-process on a copy of the reference database,
// with interface objects of their own: a module window "TRightsTestWindow" with its menu root and two
// coded items (three levels), and four icons of which the third row cannot be read as a picture.
// User "u1" / "pw" is group 1 (the rights checks key a group by the user's id), every object granted.

#include "common/rights/TCheckData.h"
#include "common/tests/ExecutorFixture.h"

#include "data/TClientDataSet.h"
#include "vcl/Forms.h"
#include "vcl/Graphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace steward::testing {

// The module window whose class the rights check looks for.
class TRightsTestWindow : public vcl::TForm {
public:
    using vcl::TForm::TForm;
};

// A 16 x 16 picture of one colour whose pixel (0, 0) is the transparent corner.
inline std::string RightsIconBytes(vcl::TColor fill, vcl::TColor corner = vcl::clWhite) {
    vcl::TBitmap bmp(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) bmp.SetPixel(x, y, fill);
    bmp.SetPixel(0, 0, corner);
    return bmp.SaveToBytes();
}

class RightsTest : public common::testing::ExecutorTest {
protected:
    void SetUp() override {
        ExecutorTest::SetUp();
        Exec("insert into dbo.mkuser (mklog, mkpas, IDDOCTOR) values (N'u1', N'pw', 42)");
        group = std::stoi(Value("select id from dbo.mkuser where mklog = N'u1'"));
        Exec("truncate table dbo.mkclasses");
        Exec("insert into dbo.mkclasses (idobject_p, nameobject, codobject, classname, idicon, pnomber) values "
             "(null, N'Тестовый модуль', 0, 'TRightsTestWindow', 0, 1),"  // 1
             "(1, N'Главное меню', 0, 'TMainMenu', 1, 1),"                 // 2
             "(2, N'Группы', 502, 'TMenuItem', 3, 2),"                     // 3
             "(2, N'Пользователи', 501, 'TMenuItem', null, 1)");           // 4
        Exec("truncate table dbo.mkuscl");
        Exec("insert into dbo.mkuscl (id, idclass, isenable) select " + std::to_string(group) +
             ", idobject, 1 from dbo.mkclasses");
        Exec("delete from dbo.AA_AA_ICONS");
        Exec("insert into dbo.AA_AA_ICONS (idicon, txt, icon) values (0, N'красная', " + Hex(RightsIconBytes(vcl::clRed)) +
             "), (1, N'синяя', " + Hex(RightsIconBytes(vcl::clBlue)) + "), (2, N'испорченная', 0x0102030405), (3, N'зелёная', " +
             Hex(RightsIconBytes(vcl::clLime)) + ")");
        work->UserGroupId = std::to_string(group);
        connection.proxy->calls.clear();
        connection.proxy->commandTexts.clear();
    }

    static std::string Hex(const std::string& bytes) { return common::TmySQL_Work::BinaryLiteral(bytes); }
    // The first column of the first row of a select.
    std::string Value(const std::string& select) {
        data::TClientDataSet ds;
        work->OpenQuery(select, "clRightsTestValue", ds);
        EXPECT_EQ(work->GetErrorText(), "") << select;
        if (!ds.Active() || ds.IsEmpty()) return "";
        return ds.Fields()[0].AsString();
    }
    int Count(const std::string& select) { return std::stoi(Value(select)); }
    // The rights check of the test window for a login, as a module entry runs it.
    bool ModuleOpens(const std::string& login) {
        vcl::TComponent application(nullptr);
        auto* window = new TRightsTestWindow(&application);
        auto* check = new common::TCheckData(window, common::TCheckDataBuild::Steward);
        check->mk_GetRSS(&connection);
        check->Set_US_NAME(login);
        check->Set_US_PASS("pw");
        return check->Get_GO();
    }

    int group = 0;
};

} // namespace steward::testing
