// The extended change history of a clinic's service.

#include "common/catalog/Tmk_HistoryServicePrice.h"

#include "common/foundation/Quietly.h"
#include "common/foundation/TmySQL_Work.h"

#include "data/TClientDataSet.h"
#include "vcl/DBGridEh.h"
#include "vcl/VendorClasses.h"

#include <array>
#include <utility>

namespace common {

namespace {

// The pairs that are coloured when they differ; the total is not among them.
const std::array<std::pair<const char*, const char*>, 4> kComparedPairs = {{
    {"PriceWork_old", "PriceWork_new"},
    {"PriceMaterials_old", "PriceMaterials_new"},
    {"PriceOther_old", "PriceOther_new"},
    {"NameServices_old", "NameServices_new"},
}};

} // namespace

// SetupGrid called here runs this class's version; a virtual call made while the base constructor
// was running could not have reached it, so the history columns have to be added from this body.
Tmk_HistoryServicePrice::Tmk_HistoryServicePrice(vcl::TWinControl* owner) : Tfr_listSystemModuls(owner) {
    SetName("mk_HistoryServicePrice");
    LoadProviderName = "clHistoryServicePrice";
    RzToolButton1->SetVisible(false);
    RzToolButton2->SetVisible(false);
    RzToolButton3->SetVisible(false);
    SetupGrid();
}

Tmk_HistoryServicePrice::~Tmk_HistoryServicePrice() = default;

void Tmk_HistoryServicePrice::PrepareLoadSQL() {
    // Cleared first, so that loading again for another service or clinic does not append a second
    // batch to the earlier one.
    LoadSQL.Clear();
    LoadSQL.Add("declare @gl_id_svc_Services uniqueidentifier;");
    LoadSQL.Add("declare @idglobal_Clinic  uniqueidentifier;");
    // Both keys are read when the batch is built, so they must be set before loading. They go into
    // uniqueidentifier variables, so the texts have to be GUIDs the server can convert.
    LoadSQL.Add("set @gl_id_svc_Services=" + TmySQL_Work::Quoted(ServiceKey) + ";");
    LoadSQL.Add("set @idglobal_Clinic=" + TmySQL_Work::Quoted(ClinicKey) + ";");
    LoadSQL.Add("exec dbo.prsys_admin_PriceService_HistoryPrice @gl_id_svc_Services,@idglobal_Clinic;");
}

void Tmk_HistoryServicePrice::SetupGrid() {
    // Columns are added only to a grid that has none, so calling SetupGrid again neither doubles
    // them nor resets their widths.
    if (DBGridEh1->ColumnCount() == 0) {
        struct Col {
            const char* field;
            const char* title;
            int width;
        };
        // In a title the part before the bar is the heading shared by neighbouring columns, which
        // is why the two values of a pair stand side by side.
        static const Col kColumns[] = {
            {"dtChange", "Дата изменения", 120},
            {"PriceWork_old", "Стоимость работ персонала|Старая", 80},
            {"PriceWork_new", "Стоимость работ персонала|Новая", 80},
            {"PriceMaterials_old", "Стоимость материалов|Старая", 80},
            {"PriceMaterials_new", "Стоимость материалов|Новая", 80},
            {"PriceOther_old", "Стоимость ст.услуг|Старая", 80},
            {"PriceOther_new", "Стоимость ст.услуг|Новая", 80},
            {"PriceService2_old", "Цена общая|Старая", 80},
            {"PriceServices2_new", "Цена общая|Новая", 80},
            {"NameServices_new", "Наименование|Новое", 120},
            {"NameServices_old", "Наименование|Старое", 120},
        };
        for (const auto& c : kColumns) {
            auto& column = DBGridEh1->AddColumn(c.field);
            column.SetTitleCaption(c.title);
            column.SetWidth(c.width);
            column.SetTitleButton(true);
        }
    }
    Tfr_listSystemModuls::SetupGrid();
}

void Tmk_HistoryServicePrice::GridGetCellParams(vcl::TObject* Sender, vcl::TColumnEh* Column, vcl::TFont& AFont,
                                                vcl::TColor& Background, unsigned State) {
    // The base goes first, so the yellow of a changed pair replaces whatever background it chose.
    Tfr_listSystemModuls::GridGetCellParams(Sender, Column, AFont, Background, State);
    if (!Column) return;
    common::Quietly([&] {
        const std::string& field = Column->FieldName();
        for (const auto& [oldName, newName] : kComparedPairs) {
            if (field != oldName && field != newName) continue;
            auto& oldValue = clLoadData->FieldByName(oldName);
            auto& newValue = clLoadData->FieldByName(newName);
            // NULL and an empty text both read as "", so the null flags are compared too. When
            // work goes from 500 to 700, both cells turn yellow, since either field name finds the
            // pair.
            if (oldValue.IsNull() != newValue.IsNull() || oldValue.AsString() != newValue.AsString())
                Background = kChangedColor;
            return;
        }
    });
}

} // namespace common
