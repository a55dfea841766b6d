#pragma once
// The document lines' fixture over the stock fixture: two units (a piece, and a pack of 10 pieces), two
// materials with their links to a unit in this clinic ("Бинт стерильный" by the piece at 150, "Шприц 5 мл"
// by the pack at 400), receipts made straight in the database, and the document editor opened as the
// documents grid opens it.

#include "StoreroomFixture.h"

#include "modules/storeroom/editor/Tfrm_mkdocum.h"

#include "data/TClientDataSet.h"

#include <memory>
#include <string>
#include <vector>

namespace storeroom::testing {

class LinesTest : public StoreroomTest {
protected:
    static constexpr int kPiece = 1, kPack = 2;
    static constexpr int kBandage = 101, kSyringe = 102;
    static constexpr int kBandageLink = 201, kSyringeLink = 202;

    void SetUp() override {
        StoreroomTest::SetUp();
        const std::string c = Clinic();
        Exec("insert into dbo.AA_D_EDISMLIST (ID_E, N_EDISM, ID_PARENTE, KT) values (1, N'шт', NULL, 1), "
             "(2, N'уп', 1, 10)");
        Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, CODMAT, CodeMaterial, Kind, ID_EDISM, "
             "idglobal_clinic, gl_id_svc_materials) values (101, N'Бинт стерильный', N'Б-1', N'Б-1', 1, 1, " + c +
             ", NEWID()), (102, N'Шприц 5 мл', N'Ш-5', N'Ш-5', 1, 2, " + c + ", NEWID())");
        Exec("insert into dbo.SVC_MATERIAL_COMB (ID_SVC_MATERIAL_COMB, ID_SVC_MATERIALS, ID_EDISM, idglobal_Clinic, "
             "gl_id_svc_materials_comb, PRICE_MATERIALS, SSEE) values (201, 101, 1, " + c + ", NEWID(), 150, 1), "
             "(202, 102, 2, " + c + ", NEWID(), 400, 1)");
    }
    void TearDown() override {
        editor.reset();
        StoreroomTest::TearDown();
    }
    static std::string Clinic() { return std::string("'") + kClinic + "'"; }

    struct ReceiptLine {
        int material, unit;
        double count;
        double price;
    };
    // A stored receipt of a stock with its positions, in their order.
    void Receipt(int stock, const std::string& code, const std::vector<ReceiptLine>& lines) {
        Exec("insert into dbo.AA_D_STOCKDOCUMS (DOCUM_CODE, gl_ID_DOCUM, idglobal_clinic, DT, NB, TYPE_DOC, SUBTYPE_DOC, "
             "ID_PSTOCK, SOST_DOCUM) values (N'" + code + "', NEWID(), " + Clinic() + ", '20261201 10:00:00', N'Пр-" +
             code + "', 1, 1, " + std::to_string(stock) + ", 0)");
        for (const auto& l : lines)
            Exec("insert into dbo.AA_D_MATERDOCUMS (ID_POSITION_P, ID_DOCUM, ID_SVC_MATERIALS, ID_EDISM, COUNTS, ID_PPP, "
                 "ID_PSTOCK, REST, DOCUM_CODE, PRICE_INPUT, VALUE_TAX, idglobal_clinic, gl_id_position) select 0, ID_DOCUM, " +
                 std::to_string(l.material) + ", " + std::to_string(l.unit) + ", " + std::to_string(l.count) + ", 0, " +
                 std::to_string(stock) + ", " + std::to_string(l.count) + ", DOCUM_CODE, " + std::to_string(l.price) +
                 ", 20, idglobal_clinic, NEWID() from dbo.AA_D_STOCKDOCUMS where DOCUM_CODE=N'" + code + "'");
    }
    // The rests of a stock per position: "material|unit|rest", in the order of the positions.
    std::vector<std::string> Rests(int stock) {
        return Select("select ID_SVC_MATERIALS m, ID_EDISM e, REST r from dbo.AA_D_MATERDOCUMS where ID_POSITION_P=0 "
                      "and ID_PSTOCK=" + std::to_string(stock) + " order by ID_POSITION",
                      {"m", "e", "r"});
    }
    // The lines of a document: "material|unit|count|position drawn".
    std::vector<std::string> Lines(const std::string& code) {
        return Select("select l.ID_SVC_MATERIALS m, l.ID_EDISM e, l.COUNTS n, l.ID_POSITION_P p from dbo.AA_D_MATERDOCUMS l "
                      "join dbo.AA_D_STOCKDOCUMS d on d.ID_DOCUM=l.ID_DOCUM where d.DOCUM_CODE=N'" + code +
                      "' order by l.ID_POSITION",
                      {"m", "e", "n", "p"});
    }
    // An editor as the documents grid opens a new document.
    storeroom::Tfrm_mkdocum& OpenNew(int typeDoc, int kind, int stock = 2) {
        editor = std::make_unique<storeroom::Tfrm_mkdocum>(nullptr);
        editor->SetConnection(&connection);
        editor->TypeDoc = typeDoc;
        editor->SubTypeDoc = kind;
        editor->OpenMode = 1;
        editor->StockId = stock;
        editor->ClinicId = editor->LinesClinicId = editor->CurrentClinicId = kClinic;
        editor->Login = "admin";
        editor->SET_MAIN_PROPERTES_OF_DOCUMENT();
        return *editor;
    }
    std::unique_ptr<storeroom::Tfrm_mkdocum> editor;
};

} // namespace storeroom::testing
