#include "app/GameServices.h"

#include "app/DataBuild.h"
#include "render/FontFace.h"
#include "swf/SwfBitmapSubstitution.h"
#include "swf/SwfImport.h"

Services gameServices() {
    Services table;
    table.importSwfAssets = importSwfAssets;
    table.substituteComponent = substituteSwfBitmap;
    table.templSaved = dataBuildWriteBack;
    table.pixelScaleChanged = &FontFace::rerasterizeAll;
    return table;
}

Services gameServicesForTests() {
    Services table = gameServices();
    table.importSwfAssets = [] {};
    table.substituteComponent = [](GoTempl&, GameObject&) { return false; };
    table.pixelScaleChanged = [] {};
    // The write-back stays: it copies only what a data build of the same run
    // copied, so it acts only in the tests that run one.
    return table;
}
