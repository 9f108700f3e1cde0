#pragma once

// All records, enumerations and detail masks exchanged with callers.
#include "records/OracleCloudComputeRecords.h"
#include "records/OracleCloudConstants.h"
#include "records/OracleCloudGuidCache.h"
#include "records/OracleCloudInfrastructureRecords.h"
#include "records/OracleCloudPaaSRecords.h"
