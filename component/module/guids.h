#pragma once

// The texts of the component's class ids, library id and AppID, as the
// registry scripts and manifests write them. The type library declares the
// same ids (addin/typelib); a test holds the two together.

#define ZENDRA_LIBID_TEXT "9C82FE1E-C8FB-4A3A-AADF-86F97E601E99"
#define ZENDRA_APPID_TEXT "051842F8-981D-4894-ACE9-DAC40C7431CD"

#define ZENDRA_CLSID_ADDIN_TEXT "A318E1F0-DC66-4F9F-803B-8FA5D4ACD071"
#define ZENDRA_CLSID_ROOT_TEXT "ACD13BD3-F88F-41ED-9640-0283D90467D0"
#define ZENDRA_CLSID_DEBUG_TOOL_CREATOR_TEXT "E5A38156-FB1E-4FEA-A3C4-09F8F3663C06"
#define ZENDRA_CLSID_REFLECTOR_TEXT "5A209C3B-1302-4343-BA57-DE7AFEA98C7B"
