/*
 * Answers the card window's questions from public fields that a test sets beforehand, and appends
 * a short label to one shared list for each action, so a test can check which actions ran and in
 * what order. Nothing clears that list, so labels of earlier steps stay in it until the test
 * empties it.
 */
#pragma once
// A documents journal for the card window's tests: one selected node of a chosen kind, recording what
// the window asks of it.

#include "modules/clientcards/card/CardJournal.h"

#include <string>
#include <vector>

namespace vcl {
class TRzPanel;
}

namespace clientcards::testing {

// A journal with one selected node, recording what the window asks of it.
class FakeJournal : public ICardJournal {
public:
    // The flags are independent: with nodes false, HasSelectedNode still returns true, so an empty
    // journal needs both cleared.
    bool nodes = true, selected = true, canPrint = true, hasBill = false;
    std::string text = "Визит", html = "<html><body>своя страница журнала</body></html>";
    int kind = 0;
    std::string globalCode = "{0F8FAD5B-D9CB-469F-A165-70867728950E}", documCode = "101";
    std::vector<std::string> calls;
    // Null until SeeListFiles runs, then the latest call's pointers, borrowed and not freed here.
    vcl::TRzPanel* filesPanel = nullptr;
    Tfr_listFilesAtt* filesFrame = nullptr;

    bool HasNodes() override { return nodes; }
    bool HasSelectedNode() override { return selected; }
    std::string SelectedNodeText() override { return text; }
    int SelectedKind() override { return kind; }
    // Differs from the default globalCode, so a mix-up of the two codes shows in the value.
    std::string SelectedGlDocumCode() override { return "{11111111-2222-3333-4444-555555555555}"; }
    std::string SelectedDocumCode() override { return documCode; }
    std::string GetGlobalCodeOfNode() override { return globalCode; }
    std::string GetLabTemplateOfNode() override { return "{AAAAAAAA-0000-0000-0000-000000000001}"; }
    std::string GetLabServiceOfNode() override { return "{BBBBBBBB-0000-0000-0000-000000000002}"; }
    bool CanPrintNode() override { return canPrint; }
    bool NodeHasBill() override { return hasBill; }
    void SeeListFiles(vcl::TRzPanel* panel, Tfr_listFilesAtt* files) override {
        filesPanel = panel;
        filesFrame = files;
        calls.push_back("SeeListFiles");
    }
    // Logged, unlike the other getters: two fetches leave two "html" labels.
    std::string fn_get_html_ofNode() override {
        calls.push_back("html");
        return html;
    }
    void SetTopOnly(bool on) override { calls.push_back(on ? "top only" : "full list"); }
    void Load_Hronoses_Events() override { calls.push_back("load"); }
    // Does not consult canPrint, so a print requested despite CanPrintNode returning false still
    // leaves its label.
    void PrintDocument() override { calls.push_back("PrintDocument"); }
    void PrintBill() override { calls.push_back("PrintBill"); }
    void PrintActBill() override { calls.push_back("PrintActBill"); }
    void AddFiles() override { calls.push_back("AddFiles"); }
    void PrintOpenWeb() override { calls.push_back("PrintOpenWeb"); }
    void PrintNorms() override { calls.push_back("PrintNorms"); }
    void PrintListDirections() override { calls.push_back("PrintListDirections"); }
};

} // namespace clientcards::testing
