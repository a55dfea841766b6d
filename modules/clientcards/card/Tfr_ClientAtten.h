#pragma once
// The dangers marked on an owner (Tfr_ClientAtten, the informer's 410) or on an animal card
// (Tfr_PetAtten, 420): the list of marks, "Добавить" through the choice of the possible dangers
// (Tfr_addop: every double click or Enter on a danger adds one mark, the same danger twice gives two),
// "Удалить" after the question, and "Настроить справочник" (the book of possible dangers in the outside
// reference book library). After an addition and after every delete question - answered or declined -
// the card's row behind RowSource is refreshed, so the card's warning button follows the marks.
//
// Every value put into a statement is a quoted literal with single quotes doubled.

#include "vcl/Forms.h"

#include <memory>
#include <string>

namespace data {
class TClientDataSet;
class TDataSource;
} // namespace data
namespace remote {
class TCustomRemoteServer;
}
namespace vcl {
class TDBGridEh;
class TRzToolbar;
class TRzToolButton;
} // namespace vcl

namespace clientcards {

// The possible dangers to choose from: 1 of an owner, 2 of an animal.
class Tfr_addop : public vcl::TFrame {
public:
    explicit Tfr_addop(vcl::TComponent* owner);
    ~Tfr_addop() override;

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    data::TClientDataSet& List() { return *list_; }
    vcl::TDBGridEh* DBGridEh1;
    void Load(int kind);

private:
    std::unique_ptr<data::TClientDataSet> list_;
    std::unique_ptr<data::TDataSource> source_;
};

class TAttentionFrame : public vcl::TFrame {
public:
    ~TAttentionFrame() override;

    remote::TCustomRemoteServer* RemoteServer = nullptr;
    int UserId = 0;
    // The card's row refreshed after the changes (not owned; may be null).
    data::TDataSource* RowSource = nullptr;
    data::TClientDataSet& Marks() { return *marks_; }

    vcl::TRzToolbar* RzToolbar1;
    vcl::TRzToolButton* btnAdd;    // "Добавить"
    vcl::TRzToolButton* btnDelete; // "Удалить"
    vcl::TRzToolButton* btnBook;   // "Настроить справочник"
    vcl::TDBGridEh* DBGridEh1;

    void LoadMarks();
    // The choice window; it stays open for several marks and is freed after it closes.
    void AddMarks(vcl::TObject* Sender = nullptr);
    // One mark of the choice's current danger.
    void AddChosen(Tfr_addop& choice);
    void DeleteMark(vcl::TObject* Sender = nullptr);
    void EditBook(vcl::TObject* Sender = nullptr);

    // What differs between the owner's and the animal's marks.
    struct Kind {
        const char* form;          // the frame's form file
        const char* provider;      // the marks' provider
        const char* view;          // the marks with their names
        const char* ownerField;    // the marked owner or card
        const char* table;         // the marks
        const char* markKey;       // the mark's key
        const char* dangerKey;     // the danger's key
        const char* book;          // the possible dangers
        int choice;                // Tfr_addop's kind
    };

protected:
    TAttentionFrame(vcl::TComponent* owner, const Kind& kind);
    virtual const std::string& Marked() const = 0;

private:
    void Execute(const std::string& statement);
    void RefreshRow();
    const Kind& kind_;
    std::unique_ptr<data::TClientDataSet> marks_;
    std::unique_ptr<data::TDataSource> source_;
};

class Tfr_ClientAtten : public TAttentionFrame {
public:
    explicit Tfr_ClientAtten(vcl::TComponent* owner);
    std::string ClientCode;

protected:
    const std::string& Marked() const override { return ClientCode; }
};

class Tfr_PetAtten : public TAttentionFrame {
public:
    explicit Tfr_PetAtten(vcl::TComponent* owner);
    std::string CardCode;

protected:
    const std::string& Marked() const override { return CardCode; }
};

} // namespace clientcards
