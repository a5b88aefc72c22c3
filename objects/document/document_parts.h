#pragma once

// The objects that a document hands out for its parts, each made by its
// class's Wrap (or Make...Collection) from the core record.

#include "objects/document/docflow_status.h"
#include "objects/document/external_status_lite.h"
#include "objects/document/metadata_item.h"
#include "objects/document/receipt_metadata.h"
#include "objects/document/signature.h"
