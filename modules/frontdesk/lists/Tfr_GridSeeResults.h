#pragma once
// Tfr_GridSeeResults: the catalogue's results grid. A run code's configuration (cfg_mkrt_rg_gridsvysok)
// names a table function of the database and which of three arguments it takes (the branch or the
// cabinet number, the period's begin, its end); the grid's stored layout (cfg_AA_MK_LISTTABLES, a
// resource-wrapped component stream of a grid) gives its columns. The tool bar changes the period,
// reloads and moves a client with his cards from the preliminary base into the main base; a double
// click opens the client card of the row. In the animal-clinic edition ("SY" 1) rows carry marks by
// fixed column names. The designed components are in Tfr_GridSeeResults.vfm.
//
//   LoadLayout     "clTTT"     the stored layout by its identifier (a literal, quotes doubled); only a
//                              grid with its columns is read from it (another class refuses the layout)
//   LoadGridData   "clWsde1"   the run code's configuration, then
//                  "clrsProv"  select * from [schema].[function](arguments): the function must be a
//                              table function of the database's catalog (looked up by OBJECT_ID), its
//                              name is written bracket-quoted from the catalog; anything else is refused
//   OpenCard       "clvwer1"   after a move: the new card of the moved client
//   Move           ExecSQL     pr_Transform_Client_AllPacients_From_PredvaritBase
// Collected errors are shown as "Ошибка -> " and the text.

#include "rtl/DateTime.h"
#include "vcl/FormFile.h"
#include "vcl/Forms.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace data {
class TClientDataSet;
class TDataSet;
}
namespace remote {
class TCustomRemoteServer;
class TDCOMConnection;
}
namespace vcl {
class TDBGridEh;
class TColumnEh;
class TRzToolbar;
class TRzToolButton;
class TRzStatusBar;
class TRzStatusPane;
class TDBText;
class TImageList;
class TDataSourceComponent;
class TClientDataSetComponent;
struct TRect;
} // namespace vcl

namespace common {
class TmySQL_Work;
}

namespace frontdesk {

// "SY" of SOFTWARE\CORVALT\MAIN (the edition: 1 animal clinic, 2 dental clinic); 0 when it cannot be read.
int ReadSystemSY();
// "IDF" of the same key (the workstation's branch); 1 when it cannot be read.
int ReadFilialIDF();

class Tfr_GridSeeResults : public vcl::TFrame {
public:
    explicit Tfr_GridSeeResults(vcl::TComponent* owner);
    ~Tfr_GridSeeResults() override;

    // The connection the queries run on: the host's (never freed here) or, after
    // CreateAndOpenFindServer, the frame's own connection to the client-search server.
    remote::TCustomRemoteServer* RemoteServer() const { return server_; }
    void SetRemoteServer(remote::TCustomRemoteServer* server);
    common::TmySQL_Work& Worker() { return *worker_; }
    // Connects the frame's own connection to "seekhost.coSeekHost" by its class identifier, calls its
    // SetConnectString with 0 and gives it to the SQL executor. A connection failure raises; a failing
    // SetConnectString shows "CreateAndOpenFindServer() -> " and its message.
    void CreateAndOpenFindServer();

    int Filial = 1;        // the branch number (ReadFilialIDF at creation)
    int RunCode = 0;
    int CabinetNumber = 0;
    bool CabinetMode = false;
    std::string Login, Password;
    std::string TableId;   // the layout's identifier
    rtl::TDateTime DateBegin, DateEnd;

    // The layout: none stored clears the grid's columns (the result's own then); a stored one is read
    // into the grid. A stream that is not a grid, or that names any class below it, raises EReadError.
    void LoadLayout();
    void LoadResults();
    void LoadGridData(int runCode);
    // The argument list of the configuration's flags ("" for none), the last comma dropped.
    std::string Arguments(bool clinic, bool begin, bool end) const;
    // The statement of a configured function (bracket-quoted from the catalog); empty with the reason
    // in `refusal` when the name is not a table function of the database.
    std::string FunctionStatement(const std::string& idsql, const std::string& arguments, std::string& refusal);

    // Enables, in order: the hidden new-card and edit-card buttons, "Все ", "Поменять временной
    // диапазон", "Перенести в основную базу" and the hidden delete button.
    void SetButtons(bool newCard, bool editCard, bool all, bool period, bool move, bool remove);
    void ShowAccountPanes();

    void AskPeriod();      // "Поменять временной диапазон"
    void MoveFromPreliminaryBase(); // "Перенести в основную базу"
    std::string GetRowCardCode();
    void OpenCard(int mode);
    // A double click on a row: in edition 1 a list of the preliminary base says "Перевод карт", another
    // row opens its card (mode 3); in edition 2 the dental card through toothcards.
    void GridDblClick();
    // Where the host puts its own double click (the catalogue's cabinet of a row).
    std::function<void()> OnRowDblClick;

    // The edition read at creation ("SY").
    int Edition = 0;
    bool Moved() const { return moved_; }

    // The marks of a cell: what the drawing of column `field` puts over the cell `rect` of the current
    // row (edition 1 only).
    struct CellMark {
        enum Kind { Picture, Fill } What = Picture;
        bool KindList = false; // the kind pictures (else the status pictures)
        int Index = 0;
        int X = 0, Y = 0;      // a picture's top-left
        int Left = 0, Top = 0, Right = 0, Bottom = 0; // a fill's rectangle
        unsigned Color = 0;
    };
    std::vector<CellMark> CellMarks(const std::string& field, const vcl::TRect& rect);
    // The background of the current row: white for odd record numbers, grey (229, 229, 229) for even.
    unsigned RowColor() const;

    data::TClientDataSet& Result();

    // designed components
    vcl::TRzToolbar* RzToolbar1 = nullptr;
    vcl::TRzToolButton* RzToolButton1 = nullptr; // new card (hidden)
    vcl::TRzToolButton* RzToolButton2 = nullptr; // edit card (hidden)
    vcl::TRzToolButton* RzToolButton3 = nullptr; // delete (hidden)
    vcl::TRzToolButton* RzToolButton4 = nullptr;
    vcl::TRzToolButton* RzToolButton5 = nullptr;
    vcl::TRzToolButton* RzToolButton6 = nullptr;
    vcl::TRzToolButton* RzToolButton7 = nullptr;
    vcl::TDBGridEh* DBGridEhsss1 = nullptr;
    vcl::TRzStatusBar* RzStatusBar1 = nullptr;
    vcl::TRzStatusPane* spRange = nullptr;
    vcl::TRzStatusPane* spAccount = nullptr;
    vcl::TDBText* dbAccount = nullptr;
    vcl::TRzStatusPane* spNotBilled = nullptr;
    vcl::TDBText* dbNotBilled = nullptr;
    vcl::TImageList* ilStatus = nullptr;
    vcl::TImageList* ilKinds = nullptr;
    vcl::TDataSourceComponent* dsrsProv = nullptr;

protected:
    static const vcl::TMethodTable<Tfr_GridSeeResults>& Methods();
    void RzToolButton4Click(vcl::TObject*);
    void RzToolButton5Click(vcl::TObject*);
    void RzToolButton7Click(vcl::TObject*);
    void DBGridEhsss1DblClick(vcl::TObject*);

private:
    void BindGridEvents();
    void ShowCollected();
    // The new card of the client just moved (empty when none is found).
    std::string MovedClientCard();

    std::unique_ptr<remote::TDCOMConnection> findServer_;
    remote::TCustomRemoteServer* server_ = nullptr;
    std::unique_ptr<common::TmySQL_Work> worker_;
    vcl::TClientDataSetComponent* clrsProv_ = nullptr;
    std::string movedClient_;
    bool moved_ = false;
};

} // namespace frontdesk
