#pragma once

#include "pictures/PictureFile.h"

#include <memory>

// The waiting for background pictures as the user sees it: nothing for a picture that
// comes at once; from about 300 ms on a progress dialog that keeps the windows painted
// and whose Cancel leaves the pictures not yet loaded out. The application sets it
// with SetPictureWaitMaker.
std::unique_ptr<PictureWait> ShowPictureProgress();
