// The stand-in PC, built in one place from its settings: DOS's vector
// look-up, the EMS manager (IMGPC_EMS_KB, IMGPC_EMS_VERSION), the XMS driver
// (IMGPC_XMS_KB), the display adapter (IMGPC_VIDEO, IMGPC_VIDEO_KB,
// IMGPC_VIDEO_REVISION, IMGPC_VIDEO_VARIANT), whose BIOS tells the screen of
// each mode set, and the TARGA board
// (IMGPC_TARGA), in that order. No device comes up by itself: until this
// runs the address space is plain memory, every port reads FFh and no
// interrupt is answered.
#pragma once

namespace platform {

// Builds the machine afresh: the address space, the port bus and the
// interrupt vectors emptied, then each device put on as its settings say.
// A setting that names no such device, two devices claiming one address, or
// no room for the devices' memories stop the program with a message and
// status 120. Each program calls it first; tests call it for a clean machine.
void machine_start();

}  // namespace platform
