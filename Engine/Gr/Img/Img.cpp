/*
 * Brings up the image library by running its start-up routines in order, blits first, file readers
 * last.
 */
#include "Engine/Gr/Img/Img.h"

#include "Engine/Gr/Img/ImgAdj.h"
#include "Engine/Gr/Img/ImgBltInt.h"
#include "Engine/Gr/Img/ImgFile.h"
#include "Engine/Gr/Img/ImgFlip.h"
#include "Engine/Gr/Img/ImgMipInt.h"

void ImgStartup() {
    ImgBltStartup();
    ImgMipStartup();
    ImgFlipStartup();
    ImgAdjStartup();
    ImgFileStartup();
}
