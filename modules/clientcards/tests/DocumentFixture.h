#pragma once
// Visit documents over the real server in-process: the card's users and animals (CardFixture.h) and the
// sample kind "EXM" (examination, data table repl_doc_exam) as the document type designer leaves it: two
// groups of pages written by vcl::WriteComponentRes -
//   "Осмотр":     "Общий" (default: TEMPERATURE and WEIGHT edits, the ID_BREED look-up on the table book
//                 7 "poroda", the IS_VACC check box, a label), "Анамнез" (the ANAMNESIS memo, 900 high);
//   "Заключение": "Итог" (default: the ID_APPETITE look-up on the user-value book kAppetiteBook, the
//                 DT_NEXT date editor, the COMPLAINT combo box), "Пустая" (a page without layout).
// Required fields: TEMPERATURE, ANAMNESIS and "weight" (the letter case of the field setting differs from
// the WEIGHT column). The clinic's document generator stands at 100. The visit kind "QV" shares the data
// table and has no layout; "NOF" has NULL in every flag column.

#include "CardFixture.h"

#include "modules/clientcards/documents/Tmkrt_Document.h"

#include "common/documents/LayoutClasses.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/ComponentStream.h"
#include "vcl/VendorClasses.h"

#include <memory>
#include <string>
#include <vector>

namespace clientcards::testing {

class DocumentTest : public CardTest {
protected:
    static constexpr const char* kKindGuid = "{5B0C6C77-6D3E-4B8A-9E1F-2A6F4C3D2E10}";
    static constexpr const char* kAppetiteBook = "{7E1B2C3D-4A5B-4C6D-8E9F-0A1B2C3D4E5F}";

    struct Control {
        std::string className;
        std::string name;
        std::string field;
        int height = 21;
    };
    // A layout page as the designer writes it: a panel of the given height holding the controls.
    static std::string Layout(const std::vector<Control>& controls, int height = 300) {
        common::RegisterLayoutClasses();
        vcl::TRzPanel panel(nullptr);
        panel.SetName("pnlPage");
        panel.SetBounds(0, 0, 600, height);
        int top = 8;
        for (const Control& c : controls) {
            vcl::TComponent* made = vcl::FindClass(c.className).Create(&panel);
            made->SetName(c.name);
            auto* control = static_cast<vcl::TControl*>(made);
            control->SetParent(&panel);
            control->SetBounds(8, top, 200, c.height);
            top += c.height + 9;
            if (auto* bound = dynamic_cast<vcl::TDBControlLink*>(made)) bound->SetDataField(c.field);
            if (auto* lookup = dynamic_cast<vcl::TcxDBLookupComboBox*>(made)) {
                lookup->SetKeyField(c.field == "ID_BREED" ? "IDP" : "IDSPRVAL");
                lookup->SetListField(c.field == "ID_BREED" ? "Poroda_Name" : "NAMESPRVAL");
            }
        }
        return vcl::WriteComponentRes("MKKVO", &panel);
    }
    static std::string Hex(const std::string& bytes) { return common::TmySQL_Work::BinaryLiteral(bytes); }

    void SetUp() override {
        CardTest::SetUp();
        const std::string c = std::string("'") + kClinic + "'";
        Exec("delete from dbo.cfg_HH_DOC_CODES where HH_DOC_CODE in (N'EXM', N'QV', N'NOF')");
        Exec("insert into dbo.cfg_HH_DOC_CODES (HH_DOC_CODE, HH_DOC_NAME, mTableName, IDGUID, EnableDo, H_USLUG, "
             "H_BILLS, H_DIAGNOS, h_SheetWait, idFormVersion) values "
             "(N'EXM', N'Осмотр', N'doc_exam', '" + std::string(kKindGuid) + "', 1, 1, 0, 0, 0, null), "
             "(N'QV', N'Визит', N'doc_exam', newid(), 1, 0, 1, 0, 1, 1), "
             "(N'NOF', N'Без флагов', N'doc_exam', newid(), null, null, null, null, null, null)");
        Exec("insert into dbo.sys_code_generators (idglobal_Clinic, idNameTab, prefix, lastValue) values (" + c +
             ", N'hh_history_documents', N'', 100)");
        Exec("insert into dbo.cfg_AA_SS_TABLES (SPR_CODE, SS_NAME) values (7, N'poroda')");
        Exec("insert into dbo.poroda (IDP, ID_Vid, Poroda_Name) values (1, 1, N'Лабрадор'), (2, 1, N'Такса')");
        Exec("insert into dbo.cfg_MKUSER_SPRVAL (IDSPRVAL, IDSPR, NAMESPRVAL, NOMER) values "
             "(1, '" + std::string(kAppetiteBook) + "', N'хороший', 1), (2, '" + kAppetiteBook + "', N'плохой', 2)");
        Exec("insert into dbo.cfg_mkuser_global (HH_DOC_CODE, HH_NAMEFIELD, iscontrol, HH_SPR, IDSPR) values "
             "(N'EXM', N'ID_BREED', 0, 7, null), (N'EXM', N'ID_APPETITE', null, null, '" + std::string(kAppetiteBook) +
             "'), (N'EXM', N'TEMPERATURE', 1, null, null), (N'EXM', N'ANAMNESIS', 1, null, null), "
             "(N'EXM', N'weight', 1, null, null)");
        const std::string general = Layout({{"TcxDBTextEdit", "edTemp", "TEMPERATURE"},
                                            {"TcxDBTextEdit", "edWeight", "WEIGHT"},
                                            {"TcxDBLookupComboBox", "lcBreed", "ID_BREED"},
                                            {"TcxDBCheckBox", "chVacc", "IS_VACC"},
                                            {"TRzLabel", "lbNote", ""}});
        const std::string anamnesis = Layout({{"TcxDBMemo", "mmAnamnesis", "ANAMNESIS", 850}}, 900);
        const std::string summary = Layout({{"TcxDBLookupComboBox", "lcAppetite", "ID_APPETITE"},
                                            {"TcxDBDateEdit", "deNext", "DT_NEXT"},
                                            {"TcxDBComboBox", "cbComplaint", "COMPLAINT"}});
        const std::string g1 = "{11111111-0000-0000-0000-000000000001}", g2 = "{11111111-0000-0000-0000-000000000002}";
        Exec("insert into dbo.cfg_mkn_newmodel (idf, idf_p, id, namef, isdefault, dfmsee) values "
             "('" + g1 + "', '" + kKindGuid + "', 1, N'Осмотр', 0, null), "
             "('" + g2 + "', '" + kKindGuid + "', 2, N'Заключение', 0, null), "
             "('{22222222-0000-0000-0000-000000000001}', '" + g1 + "', 1, N'Общий', 1, " + Hex(general) + "), "
             "('{22222222-0000-0000-0000-000000000002}', '" + g1 + "', 2, N'Анамнез', 0, " + Hex(anamnesis) + "), "
             "('{22222222-0000-0000-0000-000000000003}', '" + g2 + "', 1, N'Итог', 1, " + Hex(summary) + "), "
             "('{22222222-0000-0000-0000-000000000004}', '" + g2 + "', 2, N'Пустая', 0, null)");
        connection.proxy->calls.clear();
        connection.proxy->commandTexts.clear();
    }

    int Count(const std::string& table) {
        data::TClientDataSet ds;
        work->OpenQuery("select count(*) from " + table, "clDocTestCount", ds);
        return ds.Fields()[0].AsInteger();
    }
    // A document object over the fixture's connection, for the login "Иванова" and the card "K1".
    std::unique_ptr<Tmkrt_Document> MakeDocument(const std::string& kind = "EXM") {
        auto doc = std::make_unique<Tmkrt_Document>(nullptr);
        doc->SetRemoteServer(&connection);
        doc->IdGlobalClinic = kClinic;
        doc->SetLogin("Иванова");
        doc->IdKart = "K1";
        doc->DocKind = kind;
        doc->ParentCode = "XX";
        return doc;
    }
    // A new examination of "K1" saved with its required fields and a breed (the first is document 101).
    void SaveExamination(double temperature) {
        auto doc = MakeDocument();
        doc->NewDocument();
        auto& d = doc->DocumentData();
        d.FieldByName("TEMPERATURE").SetAsFloat(temperature);
        d.FieldByName("ANAMNESIS").SetAsString("x");
        d.FieldByName("WEIGHT").SetAsFloat(3.5);
        d.FieldByName("ID_BREED").SetAsInteger(1);
        doc->Save();
    }
    // The component of a page's inner panel by name.
    template <class T> static T* PageControl(Tmkrt_Document& doc, int page, const std::string& name) {
        vcl::TPanel* inner = doc.Pages().GetItem(page).InnerPanel;
        for (int i = 0; inner && i < inner->ComponentCount(); ++i)
            if (inner->Components(i)->Name() == name) return dynamic_cast<T*>(inner->Components(i));
        return nullptr;
    }
};

} // namespace clientcards::testing
