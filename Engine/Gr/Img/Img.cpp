#include "Engine/Gr/Img/Img.h"

#include "Engine/Gr/Img/ImgBltInt.h"
#include "Engine/Gr/Img/ImgMipInt.h"

void ImgStartup() {
    ImgBltStartup();
    ImgMipStartup();
}
