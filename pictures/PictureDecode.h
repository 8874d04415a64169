#pragma once

// The decoding of background pictures as quillbox-pictures does it, away from the
// program: each format's header is read first and must be whole and within the size
// limit, only the formats the program lists are decoded, and only the held pixels
// leave the process. Display-free; the framework's image handlers do the decoding
// where libjpeg-turbo does not.

#include "pictures/PictureFile.h"
#include "pictures/PictureProtocol.h"

#include <string>
#include <vector>
#include <wx/gdicmn.h>
#include <wx/image.h>

// Registers the handlers of the formats that are accepted (BMP, PNG, JPEG, TIFF, GIF,
// PNM, PCX, ICO, CUR, ANI, TGA, XPM) and no others.
void RegisterPictureFormats();

// Decodes the picture in the regular file open as `fd` (not closed here) and holds it
// at HeldPictureSize(its size, target) in *picture. The answer says what became of it;
// *picture is valid exactly when the answer is a Picture. A JPEG file coded top to
// bottom may be decoded in bands of rows on up to `threads` threads. With a crop, only
// the part it keeps (KeptPicturePart of the file's picture) is held, at
// HeldPictureSize(that part's size, target): a JPEG file decodes only that part, others
// are cut before they are reduced.
PictureAnswer DecodePictureFile(int fd, const wxSize& target, wxImage* picture, int threads = 1,
                                const PictureCrop& crop = PictureCrop());

// The same for a file-system name, opened only when it is a regular file (looked at,
// opened without blocking, and looked at again).
PictureAnswer DecodePicturePath(const std::string& path, const wxSize& target, wxImage* picture, int threads = 1,
                                const PictureCrop& crop = PictureCrop());

// The checks made before the decoding: the format, the name of a format that is not
// accepted, and the size from the header. A Picture answer (with the size of the file's
// picture) means the file goes on to be decoded as `*type`.
PictureAnswer ExaminePictureFile(int fd, wxBitmapType* type);

// Target rows where `bands` bands of a picture `height` rows high begin and end, so
// that each band costs about the same: the lower ones also pass over the rows above.
std::vector<int> BandRows(int height, int bands);
// How much processor time decoding a picture in `bands` bands costs, against one band.
double BandCost(int bands);

// What the helper notes while it decodes: an allocation that failed (from its own
// allocator) and an assertion of the framework. Safe in a signal handler.
void NotePictureMemoryShort();
bool PictureMemoryWasShort();
void NotePictureAssert();

// The helper's limits: address space, processor time, open files, no core dumps and no
// files written. False when one cannot be set.
bool ApplyPictureReaderLimits();

// The helper's work: answers every request read from `in` on `out`, one after another,
// until `in` ends (0), `out` cannot be written (1), a request is damaged (2) or a
// picture needed more memory than allowed (3, so that the next gets a fresh process).
int ServePictureRequests(int in, int out);
