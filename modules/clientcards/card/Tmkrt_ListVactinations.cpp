/*
 * Fills a list frame with the vaccinations of one animal card. The constructor names the data
 * provider and sets up the grid, and PrepareLoadSQL builds the batch from IdKart and
 * IdGlobalClinic, which the caller sets before loading.
 */
#include "modules/clientcards/card/Tmkrt_ListVactinations.h"

#include "common/foundation/TmySQL_Work.h"

#include "vcl/DBGridEh.h"
#include "vcl/VendorClasses.h"

namespace clientcards {

Tmkrt_ListVactinations::Tmkrt_ListVactinations(vcl::TWinControl* owner) : common::Tfr_listSystemModuls(owner) {
    SetName("mkrt_ListVactinations");
    LoadProviderName = "clListVactinations";
    SetShowEditButtons(false);
    SetupGrid();
}

void Tmkrt_ListVactinations::SetupGrid() {
    // Columns are added just to an empty grid, so a repeated call does not double them.
    if (DBGridEh1->ColumnCount() == 0) {
        const struct {
            const char* field;
            const char* title;
            int width;
        } columns[] = {{"dtbeg", "Дата вакцинации", 80},
                       {"vactinname", "Вакцина", 120},
                       {"sn", "Сер.номер", 80},
                       {"DTSrok", "Срок годности", 80},
                       {"dtEnd", "Предполагаемая дата ревакцинации", 80}};
        for (const auto& c : columns) {
            auto& column = DBGridEh1->AddColumn(c.field);
            column.SetTitleCaption(c.title);
            column.SetWidth(c.width);
            column.SetTitleButton(true);
        }
    }
    // The base set-up comes last, so it finds the columns already in place.
    common::Tfr_listSystemModuls::SetupGrid();
}

void Tmkrt_ListVactinations::PrepareLoadSQL() {
    // The old batch is dropped first; otherwise a second load would append its lines to the
    // previous ones and declare the same variables twice.
    LoadSQL.Clear();
    for (const std::string& line : {std::string("declare @idglobal_Clinic uniqueidentifier;"),
                                    std::string("declare @idKart nvarchar(50)"),
                                    "set @idglobal_Clinic=" + common::TmySQL_Work::Quoted(IdGlobalClinic) + ";",
                                    "set  @idKart=" + common::TmySQL_Work::Quoted(IdKart) + ";",
                                    std::string("exec dbo.prsys_see_listAllVactions @idKart,@idglobal_Clinic;")})
        LoadSQL.Add(line);
}

} // namespace clientcards
