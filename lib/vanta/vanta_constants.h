/** \file vanta/vanta_constants.h
 * The constants of the C API (<vanta/vanta.h> includes this header): the
 * limits of the gridded file store, file types, open statuses, data types,
 * the missing-value texts and the size of an engine parameter array.
 *
 * Only preprocessor definitions and comments of this form live here, so
 * that the Fortran module takes its constants from this file too (it is
 * preprocessed in traditional mode, where // is no comment).  The values
 * equal the C++ constants of the same names without the VANTA_ prefix
 * (vanta/core/parms.hpp, vanta/foundation/values.hpp).
 * \ingroup capi
 */
#ifndef VANTA_VANTA_CONSTANTS_H
#define VANTA_VANTA_CONSTANTS_H

/** \addtogroup capi
 * @{ */

/* Limits and widths. */
#define VANTA_MXVARS3 2048  /**< largest number of variables in one file */
#define VANTA_MAXFILES3 200 /**< slots of the open-file table */
#define VANTA_MAXLAYS3 100  /**< largest number of layers; VGLVLS holds one value more */
#define VANTA_MAXDESC3 60   /**< lines of a file or update description */
#define VANTA_DESCLEN3 80   /**< characters of a description line, EXEC_ID and a variable description */
#define VANTA_NAMLEN3 16    /**< characters of logical, variable, units, grid and program names */
#define VANTA_MAXATTS3 20   /**< extra attributes per variable of a type-7 file */

/* Missing values (the real one, VANTA_BADVALUE3, is in vanta.h). */
#define VANTA_NOVALUE3 (-9999)             /**< missing integer */
#define VANTA_QMARK3 "????????????????"  /**< missing 16-character text; marks a free table slot */
#define VANTA_ALLVAR3 "ALL"                /**< the variable name of write3 that stands for every variable */

/* File types (FTYPE). */
#define VANTA_KFEVNT3 (-3) /**< events */
#define VANTA_DGRAPH3 (-2) /**< graph */
#define VANTA_CUSTOM3 (-1) /**< custom layout */
#define VANTA_DCTNRY3 0    /**< dictionary of file descriptions */
#define VANTA_GRDDED3 1    /**< gridded: NCOLS x NROWS x NLAYS values per variable and step */
#define VANTA_BNDARY3 2    /**< boundary ring of thickness NTHIK */
#define VANTA_IDDATA3 3    /**< identified sites */
#define VANTA_PROFIL3 4    /**< vertical profiles */
#define VANTA_GRNEST3 5    /**< nested grids */
#define VANTA_SMATRX3 6    /**< sparse matrix */
#define VANTA_TSRIES3 7    /**< validated like GRDDED3; variables may carry extra attributes */
#define VANTA_PTRFLY3 8    /**< flight track (variables AIR_LON and AIR_LAT) */

/* Open statuses of vanta_open3(). */
#define VANTA_FSREAD3 1 /**< read-only */
#define VANTA_FSRDWR3 2 /**< read/write; the file must exist */
#define VANTA_FSNEW3 3  /**< new; the file must not exist */
#define VANTA_FSUNKN3 4 /**< open if present, create if not */
#define VANTA_FSCREA3 5 /**< create, removing an existing file */

/* Data types (VTYPE). */
#define VANTA_M3INT 4  /**< 32-bit integers */
#define VANTA_M3REAL 5 /**< 32-bit reals */
#define VANTA_M3DBLE 6 /**< 64-bit reals (two 4-byte words in a buffer counted in words) */

/* The transformation engine. */
#define VANTA_ENGINE_NPARMS 15 /**< values of a projection's parameter array */

/** @} */

#endif
