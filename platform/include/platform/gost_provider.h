#pragma once

// Provider types of the GOST cryptographic providers, which the system's
// headers do not name.

#ifndef PROV_GOST_2001_DH
#define PROV_GOST_2001_DH 75
#endif
#ifndef PROV_GOST_2012_256
#define PROV_GOST_2012_256 80
#endif
#ifndef PROV_GOST_2012_512
#define PROV_GOST_2012_512 81
#endif
