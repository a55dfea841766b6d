// The materials picker and the receipt history of a material: the search by code prefix then by name (a
// quote searched for literally), the group tree hiding the search, the row colours, the windows of the
// keys, a material with a link kept on Delete; the receipts from suppliers, newest first.

#include "LinesFixture.h"

#include "modules/storeroom/goods/SalePrices.h"
#include "modules/storeroom/goods/Tfrm_spmat.h"

#include "vcl/DBGridEh.h"
#include "vcl/Dialogs.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"
#include "vcl/VendorClasses.h"

namespace {

class MaterialsPickerTest : public storeroom::testing::LinesTest {};

TEST_F(MaterialsPickerTest, SearchTreeColoursAndKeys) {
    Exec("update dbo.SVC_MATERIAL_COMB set isauto=1, pcadd=15 where ID_SVC_MATERIAL_COMB=202");
    Exec("insert into dbo.SVC_MATERIALS (ID_SVC_MATERIALS, NameMaterial, Kind, ID_SVC_MATERIALS_P) values "
         "(90, N'Перевязка', 0, NULL), (91, N'Бинты', 0, 90)");
    Exec("update dbo.SVC_MATERIALS set ID_SVC_MATERIALS_P=91 where ID_SVC_MATERIALS=101");
    vcl::TDialogScript script;
    storeroom::Tfrm_spmat picker(nullptr);
    picker.SetServer(&connection);
    picker.ClinicId = kClinic;
    std::vector<std::string> opened;
    picker.ShowDialog = [&](vcl::TForm& window) {
        opened.push_back(window.Caption().empty() ? window.Components(0)->ClassName() : window.Caption());
        return vcl::mrCancel;
    };
    picker.Load();
    EXPECT_TRUE(picker.pnSearch->Visible());
    EXPECT_FALSE(picker.pnTree->Visible());
    EXPECT_EQ(picker.gridMaterials->ColumnsCollection().Count(), 6);
    EXPECT_EQ(picker.List().RecordCount(), 2);
    EXPECT_EQ(picker.lbStatus->Caption(),
              "Ins - Новый материал;  F2 - Редактирование наименования; F1 - Цена; F3 - Настройка свойст материала");
    // the code's prefix, else a part of the name; a quote is a letter
    picker.Search("Ш-");
    ASSERT_EQ(picker.List().RecordCount(), 1);
    EXPECT_EQ(picker.List().FieldByName("NameMaterial").AsString(), "Шприц 5 мл");
    EXPECT_EQ(picker.RowColor(vcl::clWindow), static_cast<vcl::TColor>(16356742));
    picker.Search("стерил");
    ASSERT_EQ(picker.List().RecordCount(), 1);
    EXPECT_EQ(picker.RowColor(vcl::clWindow), vcl::clWindow);
    picker.Search("O'Brien");
    EXPECT_EQ(picker.List().RecordCount(), 0);
    EXPECT_TRUE(picker.List().Active());
    // the keys: the card, the units and prices, the properties; Delete keeps a material with a link
    picker.Search("Б-");
    picker.ListKey(vcl::VK_F1);
    picker.ListKey(vcl::VK_F3);
    picker.ListKey(vcl::VK_F2);
    picker.ListKey(vcl::VK_DELETE);
    EXPECT_EQ(opened, (std::vector<std::string>{"Бинт стерильный", "Свойства материала",
                                               "Редактирование наименование и кода материала"}));
    EXPECT_EQ(Select("select count(*) n from dbo.SVC_MATERIALS where ID_SVC_MATERIALS=101", {"n"}),
              std::vector<std::string>{"1"});
    // the group tree: the search hidden, a group lists its materials
    picker.btnGroups->Click();
    EXPECT_FALSE(picker.pnSearch->Visible());
    EXPECT_TRUE(picker.pnTree->Visible());
    auto* root = picker.tvGroups->Items().GetFirstNode();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Text(), "Перевязка");
    auto* child = root->GetNext();
    ASSERT_TRUE(child);
    picker.tvGroups->SetSelected(child);
    picker.tvGroups->OnClick(picker.tvGroups);
    EXPECT_EQ(picker.lbList->Caption(), "Бинты");
    ASSERT_EQ(picker.List().RecordCount(), 1);
    EXPECT_EQ(picker.lbOrientation->Caption(), "Вертикально");
    picker.lbOrientation->OnClick(picker.lbOrientation);
    EXPECT_EQ(picker.lbOrientation->Caption(), "Горизонтально");
    EXPECT_EQ(script.Problems(), "");
}

TEST_F(MaterialsPickerTest, TheReceiptHistoryListsTheSuppliersReceiptsNewestFirst) {
    Exec("insert into dbo.AA_D_POSTAVLIST (ID_POSTAV, N_POSTAV, idglobal_Clinic) values (1, N'Медснаб', " + Clinic() + ")");
    Receipt(2, "П-1", {{kBandage, kPiece, 10, 100}});
    Receipt(2, "П-2", {{kBandage, kPiece, 4, 110}, {kSyringe, kPack, 1, 400}});
    Exec("update dbo.AA_D_STOCKDOCUMS set TAG_POSTAV=1, DT='20261210 10:00:00' where DOCUM_CODE=N'П-2'");
    vcl::TForm window(nullptr);
    auto* history = new storeroom::Tfr_history_sales(&window);
    history->SetServer(&connection);
    history->id_svc_materials = kBandage;
    history->id_edism = kPiece;
    history->LoadHistory();
    auto& h = history->History();
    ASSERT_EQ(h.RecordCount(), 2);
    h.First();
    EXPECT_EQ(h.FieldByName("NB").AsString(), "Пр-П-2");
    EXPECT_EQ(h.FieldByName("N_POSTAV").AsString(), "Медснаб");
    EXPECT_EQ(h.FieldByName("N_SCLAD").AsString(), "Основной склад");
    EXPECT_EQ(h.FieldByName("PRICE_BAY").AsString(), "132");
    EXPECT_EQ(h.FieldByName("SUMM_PTAX").AsString(), "528");
}

} // namespace
