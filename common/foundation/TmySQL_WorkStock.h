#pragma once
// The SQL executor's operations that only the stock uses, over the shared executor (TmySQL_Work.h) and its
// error list.
//
//   SaveTempFile  a text file for the data-collection terminal: the provider "clExeprW" (MakeProviderR, on
//                 failure MakeProvider, whose failure is shown), the row of tmp_DM_Files with the id opened;
//                 mode 1 inserts a row with the key field = the id and the blob field = the text as
//                 Windows-1251 bytes and applies it ("криво" when the server refuses it); any other mode
//                 only opens and closes the row. The table argument is not used (the statement names its
//                 table). An exception becomes the executor's error list, never a box.
//   LoadProcXML   an XML text handed to a procedure: the provider of the given name (an error shows
//                 "Err " + text and the call goes on), the text stored in tmpsys_xmlProcs under the id,
//                 then "exec prsys_tmp_updateProcXML" of the id through ExecSQLCollect and ShowErrors.
// The id goes into the statements as a quoted literal.

#include <string>

namespace common {

class TmySQL_Work;

void SaveTempFile(TmySQL_Work& work, const std::string& table, const std::string& keyField, const std::string& text,
                  const std::string& blobField, int mode, const std::string& id);
void LoadProcXML(TmySQL_Work& work, const std::string& xml, const std::string& id, const std::string& providerName);

} // namespace common
