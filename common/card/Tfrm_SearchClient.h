#pragma once
// The owner search "Форма поиска клиента": up to four conditions (discount card code, surname, street of
// the address, phone) joined by their rows' connectors, over V_VV_SEARCHCLIENTA; result 1 ("Принять")
// leaves the chosen owner as the current row of clResSZ.
//
// The used rows are those from the first whose parameter is chosen up to the first without one. Each
// row gives " (" + column + " LIKE '" + value + "') " (the value as typed, its quotes doubled, so "%"
// is the user's wildcard); every row but the last is followed by its connector: " AND " for "И",
// " OR " for "ИЛИ", " AND NOT " for "НЕТ", and a row without a condition keeps the connector before it.

#include <array>
#include <string>

#include "vcl/Forms.h"

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TcxComboBox;
class TcxTextEdit;
class TDBGridEh;
} // namespace vcl

namespace common {

class Tfrm_SearchClient : public vcl::TForm {
public:
    explicit Tfrm_SearchClient(vcl::TComponent* owner);
    ~Tfrm_SearchClient() override;

    remote::TCustomRemoteServer* RemoteServer = nullptr;

    struct Row {
        int parameter = -1; // item of the parameter box (-1: none chosen)
        std::string value;
        int condition = -1; // item of the condition box (-1: none chosen; the fourth row has none)
    };
    // The number of used rows and the condition text of the rows ("" when none is used).
    static int UsedRows(const std::array<Row, 4>& rows);
    static std::string BuildCondition(const std::array<Row, 4>& rows);
    // The rows as the form's boxes hold them.
    std::array<Row, 4> Rows() const;

    // The chosen owner (ID_CLIENT of the result's current row; "" when there is none).
    std::string SelectedClient() const;

    void RzButton1Click(vcl::TObject* sender); // "Искать"
    void RzButton2Click(vcl::TObject* sender); // "Принять"
    void RzButton3Click(vcl::TObject* sender); // "Отмена"
    void RzButton4Click(vcl::TObject*) {}      // "Очистить": no action

    std::array<vcl::TcxComboBox*, 4> cbParam{};
    std::array<vcl::TcxTextEdit*, 4> edValue{};
    std::array<vcl::TcxComboBox*, 3> cbCond{};
    vcl::TDBGridEh* DBGridEh1;
    data::TClientDataSet* clResSZ;
};

} // namespace common
