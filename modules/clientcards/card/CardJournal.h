#pragma once
// What the card window asks of its documents journal (the journal tree TmkTreeHistory): the selected
// node and its entry, the node's codes and states, its own HTML, the short list and the reload, the
// attached-files panel and the journal's prints. The journal registers itself on the window
// (TnewMorda::Journal); without one the view and the print buttons do nothing.

#include <string>

namespace vcl {
class TRzPanel;
}

namespace clientcards {

class Tfr_listFilesAtt;

class ICardJournal {
public:
    virtual ~ICardJournal() = default;

    // ---- the selection
    virtual bool HasNodes() = 0;
    virtual bool HasSelectedNode() = 0;
    virtual std::string SelectedNodeText() = 0;
    // The selected entry's kind (0 .. 20), -1 when the node has no entry.
    virtual int SelectedKind() = 0;
    // gl_docum_code of the selected entry.
    virtual std::string SelectedGlDocumCode() = 0;
    // The document code of the selected entry ("" without one).
    virtual std::string SelectedDocumCode() = 0;

    // ---- the node
    virtual std::string GetGlobalCodeOfNode() = 0;
    virtual std::string GetLabTemplateOfNode() = 0;
    virtual std::string GetLabServiceOfNode() = 0;
    virtual bool CanPrintNode() = 0;
    virtual bool NodeHasBill() = 0;
    virtual void SeeListFiles(vcl::TRzPanel* panel, Tfr_listFilesAtt* files) = 0;
    virtual std::string fn_get_html_ofNode() = 0;

    // ---- the list
    virtual void SetTopOnly(bool topOnly) = 0;
    virtual void Load_Hronoses_Events() = 0;

    // ---- prints
    virtual void PrintDocument() = 0;
    virtual void PrintBill() = 0;
    virtual void PrintActBill() = 0;
    virtual void AddFiles() = 0;
    virtual void PrintOpenWeb() = 0;
    virtual void PrintNorms() = 0;
    virtual void PrintListDirections() = 0;
};

} // namespace clientcards
