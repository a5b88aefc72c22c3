/* Imports a PKCS #12 file's certificates, with their keys, into the current
   user's personal store, as a user does before signing in by certificate.
   Arguments: the file's path and its password. Prints "Imported=N" and END;
   a failing call prints its name and the system's error code. */

#include <windows.h>
#include <wincrypt.h>
#include <stdio.h>
#include <stdlib.h>

static int Fail(const char* call) {
  printf("%s=%08lX\n", call, (unsigned long)GetLastError());
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    puts("usage: import_pfx FILE PASSWORD");
    return 2;
  }
  FILE* file = fopen(argv[1], "rb");
  if (file == NULL) return Fail("fopen");
  static BYTE data[1 << 16];
  const size_t size = fread(data, 1, sizeof data, file);
  fclose(file);
  if (size == 0 || size == sizeof data) return Fail("fread");

  WCHAR password[256];
  if (MultiByteToWideChar(CP_UTF8, 0, argv[2], -1, password, 256) == 0) return Fail("MultiByteToWideChar");
  CRYPT_DATA_BLOB blob = {(DWORD)size, data};
  HCERTSTORE imported = PFXImportCertStore(&blob, password, CRYPT_USER_KEYSET);
  if (imported == NULL) return Fail("PFXImportCertStore");
  HCERTSTORE personal = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"MY");
  if (personal == NULL) return Fail("CertOpenStore");

  int count = 0;
  PCCERT_CONTEXT certificate = NULL;
  while ((certificate = CertEnumCertificatesInStore(imported, certificate)) != NULL) {
    /* Wine's importer records the key as both kinds (3), which names no key
       of the container; Windows records an RSA key of a PKCS #12 file as the
       exchange key, and so does this. */
    DWORD infoSize = 0;
    if (!CertGetCertificateContextProperty(certificate, CERT_KEY_PROV_INFO_PROP_ID, NULL, &infoSize))
      return Fail("CertGetCertificateContextProperty");
    CRYPT_KEY_PROV_INFO* info = (CRYPT_KEY_PROV_INFO*)malloc(infoSize);
    if (info == NULL || !CertGetCertificateContextProperty(certificate, CERT_KEY_PROV_INFO_PROP_ID, info, &infoSize))
      return Fail("CertGetCertificateContextProperty");
    if (info->dwKeySpec != AT_KEYEXCHANGE && info->dwKeySpec != AT_SIGNATURE) {
      info->dwKeySpec = AT_KEYEXCHANGE;
      if (!CertSetCertificateContextProperty(certificate, CERT_KEY_PROV_INFO_PROP_ID, 0, info))
        return Fail("CertSetCertificateContextProperty");
    }
    free(info);
    if (!CertAddCertificateContextToStore(personal, certificate, CERT_STORE_ADD_REPLACE_EXISTING, NULL))
      return Fail("CertAddCertificateContextToStore");
    ++count;
  }
  CertCloseStore(personal, 0);
  CertCloseStore(imported, 0);
  printf("Imported=%d\nEND\n", count);
  return 0;
}
