#pragma once
// Pieces several stock screens share:
//
//   LoadGridColumns(table, server, grid)  the grid's columns from the outside library funclib (loaded from
//       the module folder, freed again in every case): its GetGridColumns writes the stored column
//       collection of the table into a stream, which the grid reads (only its own class; a stream that
//       names another class is refused). The frozen column count is kept; the grid turns clBtnFace and
//       every column clWindow with word wrap. A missing library shows "Библиотека funclib.dll не найдена!.",
//       a missing function "Функция GetGridColumns отсутствует!.", a failure in between "Ошибка."; the
//       grid's columns then stay as they were.
//   Tfrm_spis  the quantity of a material to write off ("Списание материала:"): the caller fills the
//       available quantity label and binds the quantity (and the hidden unit) editor to its line.

#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <string>

namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TButton;
class TDBGridEh;
class TDBEdit;
class TLabel;
class TcxDBCurrencyEdit;
} // namespace vcl

namespace storeroom {

void LoadGridColumns(const std::string& table, remote::TCustomRemoteServer* server, vcl::TDBGridEh& grid);

class Tfrm_spis : public vcl::TForm {
public:
    explicit Tfrm_spis(vcl::TComponent* owner);
    ~Tfrm_spis() override;

    vcl::TLabel* lbAvailable = nullptr;
    vcl::TDBEdit* edCount = nullptr;
    vcl::TDBEdit* edUnit = nullptr;
    vcl::TButton* btnOk = nullptr;
    vcl::TButton* btnCancel = nullptr;
};

} // namespace storeroom
