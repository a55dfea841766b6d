#pragma once
// The small editors of the price list that the materials catalogue opens too: a group's name,
// description and code (Tfr_EditGroupSVS; the host reads and writes the three editors), a validity
// period (Tfr_dateditdat over the caller's DTBEG and DTEND) and the fiscal tax type of a service
// (Tfr_TaxSet). Their designed components are in the form files beside this header.

#include "vcl/Forms.h"

#include <memory>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace vcl {
class TRzLabel;
class TRzButton;
class TcxTextEdit;
class TcxMemo;
class TcxDBDateEdit;
class TcxDBLookupComboBox;
} // namespace vcl

namespace common {

class TmySQL_Work;

class Tfr_EditGroupSVS : public vcl::TFrame {
public:
    explicit Tfr_EditGroupSVS(vcl::TComponent* owner);
    ~Tfr_EditGroupSVS() override;
    vcl::TcxTextEdit* edNameGroup; // "Наименование группы:"
    vcl::TcxMemo* mmDescription;   // "Описание"
    vcl::TcxTextEdit* edCodeGroup; // "Код группы:"
};

// "c" DTBEG "по" DTEND of the dataset the caller gives dsDates; "Сохранить" closes the owning form
// with OK and the caller posts. A plain owning form becomes 10 higher and 10 wider than the frame.
class Tfr_dateditdat : public vcl::TFrame {
public:
    explicit Tfr_dateditdat(vcl::TComponent* owner);
    ~Tfr_dateditdat() override;
    data::TDataSource* dsDates;
    vcl::TcxDBDateEdit* edBegin;
    vcl::TcxDBDateEdit* edEnd;
    vcl::TRzButton* btnSave;
};

// "НДС": a look-up of the driver's tax types over a one-row choice (id_LIBFPTR_PARAM_TAX_TYPE, 0 at
// first). An owning form becomes 20 wider and 30 higher, centred on the main form, a tool window
// titled "Смена отношения услуги к группе". After OK the caller reads TaxType().
class Tfr_TaxSet : public vcl::TFrame {
public:
    explicit Tfr_TaxSet(vcl::TComponent* owner);
    ~Tfr_TaxSet() override;
    std::unique_ptr<TmySQL_Work> SQLWork; // the caller sets its server
    data::TClientDataSet* clSpTax;        // the tax types
    data::TClientDataSet* clDataTag;      // the choice
    vcl::TcxDBLookupComboBox* lcbTaxType;
    vcl::TRzButton* btnSave;
    vcl::TRzButton* btnCancel;

    // Opens the tax types and the choice; each failure is offered.
    void LoadTaxTypes();
    // "Сохранить": posts a pending choice, closes with OK. "Отмена": cancels it, closes with Cancel.
    void Save();
    void Cancel();
    // The chosen code; -1 when the choice cannot be read.
    int TaxType() const;
};

} // namespace common
