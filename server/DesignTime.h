#pragma once
// The components placed on the server module at design time: plain queries and tables on the session
// connection ADOC1 (most take their statement from the client), and six providers whose handlers keep
// pictures as files in the picture folder (BlobFiles.h for the folders, names and staging):
//
//   dsclRentDocum  document scans:   <code>.jpg, previous version OLD/_<code>.jpg, thumbnail
//                                    SMALL/sm_<code>.jpg (50 × 50); owner data of a fetch is the document
//                                    code, and the answer is that code followed by "!!!"
//   dsclUzi        ultrasound images: as the scans, without thumbnails
//   dsmkts_small   thumbnails:        GDG := SMALL/sm_<code>.jpg redrawn at 50 × 50, else null
//   dsReadGRF      graph pictures:    read: GRF := 50 × 50 thumbnail of <PTT>; write: GRF to <PTT> when
//                                     IsNew is true
//   dsReadBigGRF   graph pictures:    read: GRF := <PTT> whole
//   dstempGRF      table AA_GRF:      write: GRF to <PATH>
//
// Key columns: DOCUM_CODE, PTT, PATH; pictures GDG, GRF; flag IsNew. The handlers null the picture
// (and IsNew) in the delta before the resolver writes the row; IsNew stays as it is on the original
// values of a modification, since those locate the row. Files move into place only when the apply
// succeeds (BlobFiles::EndApply).

#include <string>
#include <vector>

namespace pelmora {

class TPelmoServer;

// Makes the design-time components of one instance.
void AddDesignTimeComponents(TPelmoServer& server);

// The names of the design-time providers, in their order on the module.
const std::vector<std::string>& DesignTimeProviderNames();

} // namespace pelmora
