#pragma once
// Notes of a doctor's day (rows of mkrtu_notes: idr, dt, IDDoctor, txt; the clinics' copy
// repl_mkrtu_notes adds idglobal_clinic).
//
// Tfr_InsertNotes: the entry frame of a new note. NewNote reads the doctors (look-up disabled), takes a
// new key from the server and leaves the note's row inserted and in edit so that the user types the
// text; "Сохранить" applies it and closes the owner form with OK, "Отмена" cancels and closes with
// Cancel. A failed apply shows the server's message and keeps the window open with the text, so that
// nothing typed is lost (closing the window without saving stores nothing).
//
// Tfrm_SeeInfoAboutNote: the borderless pop-up of the notes of one doctor on one day (00:00:00.000 to
// 23:59:56.999). Delete or Backspace released in the grid deletes the current note without a question,
// clicks ReloadButton (the opener reloads its own notes) and reads the notes again. Open and delete
// failures propagate to the opener.

#include "rtl/DateTime.h"
#include "vcl/Forms.h"

#include <string>

namespace data {
class TClientDataSet;
}
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TButton;
class TDBGridEh;
class TDataSourceComponent;
class TClientDataSetComponent;
class TcxDBDateEdit;
class TcxDBLookupComboBox;
class TcxDBMemo;
class TRzButton;
class TRzPanel;
} // namespace vcl

namespace common {

class Tfr_InsertNotes : public vcl::TFrame {
public:
    explicit Tfr_InsertNotes(vcl::TComponent* owner);
    ~Tfr_InsertNotes() override;

    vcl::TcxDBDateEdit* cxDBDateEdit1;             // "Дата заметки" on dt
    vcl::TcxDBLookupComboBox* cxDBLookupComboBox1; // "Доктор:" on IDDoctor
    vcl::TcxDBMemo* cxDBMemo1;                     // "Текст заметки" on txt
    vcl::TRzButton* btnSave;                       // "Сохранить"
    vcl::TRzButton* btnCancel;                     // "Отмена"
    data::TClientDataSet* clNVadd;
    data::TClientDataSet* clListDcrs;

    int IdDoctor = 0;
    rtl::TDateTime NoteDate;
    remote::TCustomRemoteServer* RemoteServer = nullptr;

    void NewNote();
    void LoadDoctors();
    std::string NewGUID();
    void Save();
    void Cancel();

private:
    void CloseOwner(int result);
};

class Tfrm_SeeInfoAboutNote : public vcl::TForm {
public:
    explicit Tfrm_SeeInfoAboutNote(vcl::TComponent* owner);
    ~Tfrm_SeeInfoAboutNote() override;

    vcl::TRzPanel* pnCaption; // "Заметки": dragging it moves the window
    vcl::TDBGridEh* DBGridEh1;
    vcl::TButton* ReloadButton;
    data::TClientDataSet* clRecInfoNotes;

    int IdDoctor = 0;
    std::string IdGlobalClinic;
    bool IsGlobal = false;
    rtl::TDateTime Day;
    remote::TCustomRemoteServer* RemoteServer = nullptr;

    void LoadNotes();
    void DeleteNote();
    void GridKeyUp(vcl::TObject* Sender, int& Key, vcl::TShiftState Shift);
};

// Gives the day grid these windows for its "Добавить заметку" (a modal "Добавление заметки по врачу"
// owned by the grid) and its notes zones (the grid's one notes pop-up at the action point, its reload
// bound to the grid's NotesChanged). Done when the library loads; a host that replaced them calls it again.
void InstallNoteWindows();

} // namespace common
