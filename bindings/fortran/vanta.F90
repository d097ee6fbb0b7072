! The vanta library from Fortran: module `vanta`.
!
!   use vanta
!
! The routines keep their names and shapes: LOGICAL functions that are
! .TRUE. on success (the reason for a failure is in the log), texts as
! CHARACTER(*) (trailing blanks do not count), dates YYYYDDD and times
! HHMMSS as default INTEGERs.  The description record is the module
! variable `fdesc3`: open3 reads it when it creates a file, desc3 fills it.
! Data buffers are arrays of any rank, REAL for M3REAL variables, DOUBLE
! PRECISION for M3DBLE and INTEGER for M3INT ones, in the layout's order
! (REAL :: conc(ncols, nrows, nlays) as it stands); they are passed on
! without a copy.  The buffers are assumed-type (TYPE(*), of Fortran 2018),
! which is what lets one routine take any of these types and ranks.
!
! Map transforms (transform_new, transform_point) convert points between
! projection set-ups as the library's transformation engine does, each
! keeping its own set-up.
!
! A program with its own shutdown installs an exit handler
! (set_exit_handler): the library's fatal conditions then return to the
! caller instead of ending the process.
!
! Everything here goes through the library's C API (<vanta/vanta.h>); the
! constants come from the same header as the C ones.
#include "vanta/vanta_constants.h"

module vanta
  use, intrinsic :: iso_c_binding, only: c_char, c_double, c_float, c_funloc, c_funptr, c_int, c_null_char, &
                                         c_null_funptr, c_null_ptr, c_ptr, c_size_t
  implicit none
  private

  ! Limits and widths.
  integer, parameter, public :: MXVARS3 = VANTA_MXVARS3
  integer, parameter, public :: MAXFILES3 = VANTA_MAXFILES3
  integer, parameter, public :: MAXLAYS3 = VANTA_MAXLAYS3
  integer, parameter, public :: MAXDESC3 = VANTA_MAXDESC3
  integer, parameter, public :: DESCLEN3 = VANTA_DESCLEN3
  integer, parameter, public :: NAMLEN3 = VANTA_NAMLEN3
  integer, parameter, public :: MAXATTS3 = VANTA_MAXATTS3
  ! Missing values.
  integer, parameter, public :: NOVALUE3 = VANTA_NOVALUE3
  real, parameter, public :: BADVALUE3 = -9.999E36
  character(len=*), parameter, public :: QMARK3 = VANTA_QMARK3
  character(len=*), parameter, public :: ALLVAR3 = VANTA_ALLVAR3
  ! File types.
  integer, parameter, public :: KFEVNT3 = VANTA_KFEVNT3, DGRAPH3 = VANTA_DGRAPH3, CUSTOM3 = VANTA_CUSTOM3
  integer, parameter, public :: DCTNRY3 = VANTA_DCTNRY3, GRDDED3 = VANTA_GRDDED3, BNDARY3 = VANTA_BNDARY3
  integer, parameter, public :: IDDATA3 = VANTA_IDDATA3, PROFIL3 = VANTA_PROFIL3, GRNEST3 = VANTA_GRNEST3
  integer, parameter, public :: SMATRX3 = VANTA_SMATRX3, TSRIES3 = VANTA_TSRIES3, PTRFLY3 = VANTA_PTRFLY3
  ! Open statuses of open3.
  integer, parameter, public :: FSREAD3 = VANTA_FSREAD3, FSRDWR3 = VANTA_FSRDWR3, FSNEW3 = VANTA_FSNEW3
  integer, parameter, public :: FSUNKN3 = VANTA_FSUNKN3, FSCREA3 = VANTA_FSCREA3
  ! Data types.
  integer, parameter, public :: M3INT = VANTA_M3INT, M3REAL = VANTA_M3REAL, M3DBLE = VANTA_M3DBLE
  ! Values of a projection's parameter array.
  integer, parameter, public :: ENGINE_NPARMS = VANTA_ENGINE_NPARMS

  ! The file description record, under the record's field names.
  type, public :: fdesc3_type
    double precision :: p_alp = 0, p_bet = 0, p_gam = 0  ! map projection parameters
    double precision :: xcent = 0, ycent = 0             ! projection centre
    double precision :: xorig = 0, yorig = 0             ! grid origin (lower-left corner)
    double precision :: xcell = 0, ycell = 0             ! cell size
    integer :: ftype = 0                                 ! file type (GRDDED3 ...)
    integer :: cdate = 0, ctime = 0                      ! creation date and time
    integer :: wdate = 0, wtime = 0                      ! date and time of the last write
    integer :: sdate = 0, stime = 0                      ! first time step
    integer :: tstep = 0                                 ! time step; 0: time-independent
    integer :: mxrec = 0                                 ! time-step records in the file
    integer :: nvars = 0                                 ! variables
    integer :: ncols = 0, nrows = 0, nlays = 0           ! grid columns, rows, layers
    integer :: nthik = 0                                 ! boundary thickness
    integer :: gdtyp = 0                                 ! horizontal coordinate system
    integer :: vgtyp = 0                                 ! vertical coordinate type
    real :: vgtop = 0                                    ! model top
    real :: vglvls(MAXLAYS3 + 1) = 0                     ! layer boundaries
    integer :: vtype(MXVARS3) = 0                        ! data type per variable
    character(len=NAMLEN3) :: gdnam = ' '                ! grid name
    character(len=NAMLEN3) :: upnam = ' '                ! program that last updated the file
    character(len=DESCLEN3) :: exec_id = ' '             ! execution id
    character(len=DESCLEN3) :: fdesc(MAXDESC3) = ' '     ! file description
    character(len=DESCLEN3) :: updsc(MAXDESC3) = ' '     ! update description
    character(len=NAMLEN3) :: vname(MXVARS3) = ' '      ! variable names
    character(len=NAMLEN3) :: units(MXVARS3) = ' '      ! variable units
    character(len=DESCLEN3) :: vdesc(MXVARS3) = ' '     ! variable descriptions
  end type fdesc3_type

  ! The description record.
  type(fdesc3_type), public, save, target :: fdesc3

  ! A map transform between two projection set-ups (transform_new).
  type, public :: transform
    private
    type(c_ptr) :: handle = c_null_ptr
  end type transform

  ! An exit handler (set_exit_handler): called with the exit status where
  ! the library would end the process, and the context it was given.
  abstract interface
    subroutine exit_handler(status, context) bind(c)
      import :: c_int, c_ptr
      integer(c_int), value :: status
      type(c_ptr), value :: context
    end subroutine exit_handler
  end interface
  public :: exit_handler

  public :: init3, shut3, m3exit, m3mesg, m3warn, set_exit_handler
  public :: open3, desc3, close3, sync3, write3, write3_window, interp3, interpx
#ifdef VANTA_MPI
  public :: init_mpi
#endif
  public :: nextime, secsdiff, currec, dt2str
  public :: dscgrid
  public :: transform_new, transform_setup_status, transform_point, transform_free

  ! The C record (struct vanta_fdesc3) through which fdesc3 goes.
  type, bind(c) :: c_fdesc3
    real(c_double) :: p_alp, p_bet, p_gam, xcent, ycent, xorig, yorig, xcell, ycell
    integer(c_int) :: ftype, cdate, ctime, wdate, wtime, sdate, stime, tstep, mxrec, nvars
    integer(c_int) :: ncols, nrows, nlays, nthik, gdtyp, vgtyp
    real(c_float) :: vgtop
    real(c_float) :: vglvls(MAXLAYS3 + 1)
    integer(c_int) :: vtype(MXVARS3)
    character(kind=c_char) :: gdnam(NAMLEN3), upnam(NAMLEN3), exec_id(DESCLEN3)
    character(kind=c_char) :: fdesc(DESCLEN3, MAXDESC3), updsc(DESCLEN3, MAXDESC3)
    character(kind=c_char) :: vname(NAMLEN3, MXVARS3), units(NAMLEN3, MXVARS3), vdesc(DESCLEN3, MXVARS3)
  end type c_fdesc3
  type(c_fdesc3), save :: crecord

  ! struct vanta_grid.
  type, bind(c) :: c_grid
    character(kind=c_char) :: cname(NAMLEN3)
    integer(c_int) :: ctype
    real(c_double) :: p_alp, p_bet, p_gam, xcent, ycent, xorig, yorig, xcell, ycell
    integer(c_int) :: ncols, nrows, nthik
  end type c_grid

  interface
    integer(c_int) function capi_init3() bind(c, name="vanta_init3")
      import :: c_int
    end function capi_init3
    integer(c_int) function capi_shut3() bind(c, name="vanta_shut3")
      import :: c_int
    end function capi_shut3
    subroutine capi_m3exit(caller, jdate, jtime, message, status) bind(c, name="vanta_m3exit")
      import :: c_char, c_int
      character(kind=c_char), intent(in) :: caller(*), message(*)
      integer(c_int), value :: jdate, jtime, status
    end subroutine capi_m3exit
    subroutine capi_set_exit_handler(handler, context) bind(c, name="vanta_set_exit_handler")
      import :: c_funptr, c_ptr
      type(c_funptr), value :: handler
      type(c_ptr), value :: context
    end subroutine capi_set_exit_handler
    subroutine capi_m3mesg(text) bind(c, name="vanta_m3mesg")
      import :: c_char
      character(kind=c_char), intent(in) :: text(*)
    end subroutine capi_m3mesg
    subroutine capi_m3warn(caller, jdate, jtime, text) bind(c, name="vanta_m3warn")
      import :: c_char, c_int
      character(kind=c_char), intent(in) :: caller(*), text(*)
      integer(c_int), value :: jdate, jtime
    end subroutine capi_m3warn

    integer(c_int) function capi_get_fdesc3(desc) bind(c, name="vanta_get_fdesc3")
      import :: c_int, c_fdesc3
      type(c_fdesc3), intent(out) :: desc
    end function capi_get_fdesc3
    integer(c_int) function capi_set_fdesc3(desc) bind(c, name="vanta_set_fdesc3")
      import :: c_int, c_fdesc3
      type(c_fdesc3), intent(in) :: desc
    end function capi_set_fdesc3

    integer(c_int) function capi_open3(fname, fstatus, pgname) bind(c, name="vanta_open3")
      import :: c_char, c_int
      character(kind=c_char), intent(in) :: fname(*), pgname(*)
      integer(c_int), value :: fstatus
    end function capi_open3
    integer(c_int) function capi_desc3(fname) bind(c, name="vanta_desc3")
      import :: c_char, c_int
      character(kind=c_char), intent(in) :: fname(*)
    end function capi_desc3
    integer(c_int) function capi_close3(fname) bind(c, name="vanta_close3")
      import :: c_char, c_int
      character(kind=c_char), intent(in) :: fname(*)
    end function capi_close3
    integer(c_int) function capi_sync3(fname) bind(c, name="vanta_sync3")
      import :: c_char, c_int
      character(kind=c_char), intent(in) :: fname(*)
    end function capi_sync3
    integer(c_int) function capi_write3(fname, vname, jdate, jtime, buffer) bind(c, name="vanta_write3")
      import :: c_char, c_int
      character(kind=c_char), intent(in) :: fname(*), vname(*)
      integer(c_int), value :: jdate, jtime
      type(*), intent(in) :: buffer(*)
    end function capi_write3
    integer(c_int) function capi_write3_window(fname, vname, jdate, jtime, col0, col1, row0, row1, lay0, lay1, &
                                               buffer) bind(c, name="vanta_write3_window")
      import :: c_char, c_int
      character(kind=c_char), intent(in) :: fname(*), vname(*)
      integer(c_int), value :: jdate, jtime, col0, col1, row0, row1, lay0, lay1
      type(*), intent(in) :: buffer(*)
    end function capi_write3_window
#ifdef VANTA_MPI
    integer(c_int) function capi_init_mpi(comm) bind(c, name="vanta_init_mpi_fortran")
      import :: c_int
      integer(c_int), value :: comm
    end function capi_init_mpi
#endif
    integer(c_int) function capi_interp3(fname, vname, caller, jdate, jtime, bsize, buffer) &
        bind(c, name="vanta_interp3")
      import :: c_char, c_int
      character(kind=c_char), intent(in) :: fname(*), vname(*), caller(*)
      integer(c_int), value :: jdate, jtime, bsize
      type(*) :: buffer(*)
    end function capi_interp3
    integer(c_int) function capi_interpx(fname, vname, caller, col0, col1, row0, row1, lay0, lay1, &
                                         jdate, jtime, buffer) bind(c, name="vanta_interpx")
      import :: c_char, c_int
      character(kind=c_char), intent(in) :: fname(*), vname(*), caller(*)
      integer(c_int), value :: col0, col1, row0, row1, lay0, lay1, jdate, jtime
      type(*) :: buffer(*)
    end function capi_interpx

    subroutine capi_nextime(jdate, jtime, tstep) bind(c, name="vanta_nextime")
      import :: c_int
      integer(c_int), intent(inout) :: jdate, jtime
      integer(c_int), value :: tstep
    end subroutine capi_nextime
    integer(c_int) function capi_secsdiff(adate, atime, zdate, ztime) bind(c, name="vanta_secsdiff")
      import :: c_int
      integer(c_int), value :: adate, atime, zdate, ztime
    end function capi_secsdiff
    integer(c_int) function capi_currec(jdate, jtime, sdate, stime, tstep, cdate, ctime) &
        bind(c, name="vanta_currec")
      import :: c_int
      integer(c_int), value :: jdate, jtime, sdate, stime, tstep
      integer(c_int), intent(inout) :: cdate, ctime
    end function capi_currec
    integer(c_int) function capi_dt2str(jdate, jtime, buffer, length) bind(c, name="vanta_dt2str")
      import :: c_char, c_int, c_size_t
      integer(c_int), value :: jdate, jtime
      character(kind=c_char), intent(out) :: buffer(*)
      integer(c_size_t), value :: length
    end function capi_dt2str

    integer(c_int) function capi_dscgrid(gname, grid) bind(c, name="vanta_dscgrid")
      import :: c_char, c_int, c_grid
      character(kind=c_char), intent(in) :: gname(*)
      type(c_grid), intent(inout) :: grid
    end function capi_dscgrid
    type(c_ptr) function capi_transform_new(in_system, in_zone, in_params, out_system, out_zone, out_params, &
                                            spheroid) bind(c, name="vanta_transform_new")
      import :: c_double, c_int, c_ptr
      integer(c_int), value :: in_system, in_zone, out_system, out_zone, spheroid
      real(c_double), intent(in) :: in_params(*), out_params(*)
    end function capi_transform_new
    integer(c_int) function capi_transform_setup_status(handle) bind(c, name="vanta_transform_setup_status")
      import :: c_int, c_ptr
      type(c_ptr), value :: handle
    end function capi_transform_setup_status
    integer(c_int) function capi_transform_point(handle, x, y, out_x, out_y) bind(c, name="vanta_transform_point")
      import :: c_double, c_int, c_ptr
      type(c_ptr), value :: handle
      real(c_double), value :: x, y
      real(c_double), intent(out) :: out_x, out_y
    end function capi_transform_point
    subroutine capi_transform_free(handle) bind(c, name="vanta_transform_free")
      import :: c_ptr
      type(c_ptr), value :: handle
    end subroutine capi_transform_free
  end interface

contains

  ! ------------------------------------------------------------ texts

  ! A Fortran text as a C text: without its trailing blanks, NUL-terminated.
  pure function c_text(text) result(c)
    character(len=*), intent(in) :: text
    character(kind=c_char, len=len_trim(text) + 1) :: c
    c = trim(text) // c_null_char
  end function c_text

  ! A text into a fixed C field of the same width.
  pure subroutine field_to_c(text, field)
    character(len=*), intent(in) :: text
    character(kind=c_char), intent(out) :: field(:)
    integer :: i
    do i = 1, size(field)
      field(i) = text(i:i)
    end do
  end subroutine field_to_c

  ! A fixed C field into a text of the same width.
  pure subroutine field_from_c(field, text)
    character(kind=c_char), intent(in) :: field(:)
    character(len=*), intent(out) :: text
    integer :: i
    do i = 1, size(field)
      text(i:i) = field(i)
    end do
  end subroutine field_from_c

  ! ------------------------------------------------------------ the record

  ! fdesc3 into the library's record.
  logical function record_to_c()
    integer :: i
    crecord%p_alp = fdesc3%p_alp
    crecord%p_bet = fdesc3%p_bet
    crecord%p_gam = fdesc3%p_gam
    crecord%xcent = fdesc3%xcent
    crecord%ycent = fdesc3%ycent
    crecord%xorig = fdesc3%xorig
    crecord%yorig = fdesc3%yorig
    crecord%xcell = fdesc3%xcell
    crecord%ycell = fdesc3%ycell
    crecord%ftype = fdesc3%ftype
    crecord%cdate = fdesc3%cdate
    crecord%ctime = fdesc3%ctime
    crecord%wdate = fdesc3%wdate
    crecord%wtime = fdesc3%wtime
    crecord%sdate = fdesc3%sdate
    crecord%stime = fdesc3%stime
    crecord%tstep = fdesc3%tstep
    crecord%mxrec = fdesc3%mxrec
    crecord%nvars = fdesc3%nvars
    crecord%ncols = fdesc3%ncols
    crecord%nrows = fdesc3%nrows
    crecord%nlays = fdesc3%nlays
    crecord%nthik = fdesc3%nthik
    crecord%gdtyp = fdesc3%gdtyp
    crecord%vgtyp = fdesc3%vgtyp
    crecord%vgtop = fdesc3%vgtop
    crecord%vglvls = fdesc3%vglvls
    crecord%vtype = fdesc3%vtype
    call field_to_c(fdesc3%gdnam, crecord%gdnam)
    call field_to_c(fdesc3%upnam, crecord%upnam)
    call field_to_c(fdesc3%exec_id, crecord%exec_id)
    do i = 1, MAXDESC3
      call field_to_c(fdesc3%fdesc(i), crecord%fdesc(:, i))
      call field_to_c(fdesc3%updsc(i), crecord%updsc(:, i))
    end do
    do i = 1, MXVARS3
      call field_to_c(fdesc3%vname(i), crecord%vname(:, i))
      call field_to_c(fdesc3%units(i), crecord%units(:, i))
      call field_to_c(fdesc3%vdesc(i), crecord%vdesc(:, i))
    end do
    record_to_c = capi_set_fdesc3(crecord) /= 0
  end function record_to_c

  ! The library's record into fdesc3.
  subroutine record_from_c()
    integer :: i
    if (capi_get_fdesc3(crecord) == 0) return
    fdesc3%p_alp = crecord%p_alp
    fdesc3%p_bet = crecord%p_bet
    fdesc3%p_gam = crecord%p_gam
    fdesc3%xcent = crecord%xcent
    fdesc3%ycent = crecord%ycent
    fdesc3%xorig = crecord%xorig
    fdesc3%yorig = crecord%yorig
    fdesc3%xcell = crecord%xcell
    fdesc3%ycell = crecord%ycell
    fdesc3%ftype = crecord%ftype
    fdesc3%cdate = crecord%cdate
    fdesc3%ctime = crecord%ctime
    fdesc3%wdate = crecord%wdate
    fdesc3%wtime = crecord%wtime
    fdesc3%sdate = crecord%sdate
    fdesc3%stime = crecord%stime
    fdesc3%tstep = crecord%tstep
    fdesc3%mxrec = crecord%mxrec
    fdesc3%nvars = crecord%nvars
    fdesc3%ncols = crecord%ncols
    fdesc3%nrows = crecord%nrows
    fdesc3%nlays = crecord%nlays
    fdesc3%nthik = crecord%nthik
    fdesc3%gdtyp = crecord%gdtyp
    fdesc3%vgtyp = crecord%vgtyp
    fdesc3%vgtop = crecord%vgtop
    fdesc3%vglvls = crecord%vglvls
    fdesc3%vtype = crecord%vtype
    call field_from_c(crecord%gdnam, fdesc3%gdnam)
    call field_from_c(crecord%upnam, fdesc3%upnam)
    call field_from_c(crecord%exec_id, fdesc3%exec_id)
    do i = 1, MAXDESC3
      call field_from_c(crecord%fdesc(:, i), fdesc3%fdesc(i))
      call field_from_c(crecord%updsc(:, i), fdesc3%updsc(i))
    end do
    do i = 1, MXVARS3
      call field_from_c(crecord%vname(:, i), fdesc3%vname(i))
      call field_from_c(crecord%units(:, i), fdesc3%units(i))
      call field_from_c(crecord%vdesc(:, i), fdesc3%vdesc(i))
    end do
  end subroutine record_from_c

  ! ------------------------------------------------------------ set-up and messages

  ! Starts the library once (the log, its banner); returns the log unit,
  ! or -1 when the library could not be started.
  integer function init3()
    init3 = capi_init3()
  end function init3

  ! Closes every file; .TRUE. when every file closed without error.
  logical function shut3()
    shut3 = capi_shut3() /= 0
  end function shut3

  ! Ends the run: closes every file, writes the completion (status 0) or
  ! abort paragraph and ends the process with `status`; with an exit
  ! handler set, returns when the handler does.
  subroutine m3exit(caller, jdate, jtime, message, status)
    character(len=*), intent(in) :: caller, message
    integer, intent(in) :: jdate, jtime, status
    call capi_m3exit(c_text(caller), jdate, jtime, c_text(message), status)
  end subroutine m3exit

  ! Installs `handler` (called with `context`, or a null pointer) for the
  ! library's fatal conditions: the routine that met one returns its failure
  ! result when the handler returns (m3exit simply returns).  Without a
  ! handler: the default again, which ends the process.
  subroutine set_exit_handler(handler, context)
    procedure(exit_handler), optional :: handler
    type(c_ptr), intent(in), optional :: context
    type(c_ptr) :: with
    with = c_null_ptr
    if (present(context)) with = context
    if (present(handler)) then
      call capi_set_exit_handler(c_funloc(handler), with)
    else
      call capi_set_exit_handler(c_null_funptr, c_null_ptr)
    end if
  end subroutine set_exit_handler

  ! One log line.
  subroutine m3mesg(text)
    character(len=*), intent(in) :: text
    call capi_m3mesg(c_text(text))
  end subroutine m3mesg

  ! A warning paragraph: caller, text and, when not 0, date and time.
  subroutine m3warn(caller, jdate, jtime, text)
    character(len=*), intent(in) :: caller, text
    integer, intent(in) :: jdate, jtime
    call capi_m3warn(c_text(caller), jdate, jtime, c_text(text))
  end subroutine m3warn

  ! ------------------------------------------------------------ the store

  ! Opens the file named by the logical name `fname` with status `fstatus`;
  ! a new file (FSNEW3, FSUNKN3, FSCREA3) is described by fdesc3.
  logical function open3(fname, fstatus, pgname)
    character(len=*), intent(in) :: fname, pgname
    integer, intent(in) :: fstatus
    open3 = .false.
    if (fstatus == FSNEW3 .or. fstatus == FSUNKN3 .or. fstatus == FSCREA3) then
      if (.not. record_to_c()) return
    end if
    open3 = capi_open3(c_text(fname), fstatus, c_text(pgname)) /= 0
  end function open3

  ! Fills fdesc3 with the description of the open file `fname`.
  logical function desc3(fname)
    character(len=*), intent(in) :: fname
    desc3 = capi_desc3(c_text(fname)) /= 0
    call record_from_c()
  end function desc3

  ! Closes the file open under `fname`.
  logical function close3(fname)
    character(len=*), intent(in) :: fname
    close3 = capi_close3(c_text(fname)) /= 0
  end function close3

  ! Forces what was written to the file `fname` onto the disk.
  logical function sync3(fname)
    character(len=*), intent(in) :: fname
    sync3 = capi_sync3(c_text(fname)) /= 0
  end function sync3

  ! Writes the step jdate:jtime of variable `vname` (ALLVAR3: every
  ! variable in turn) of the file `fname` from `buffer`.
  logical function write3(fname, vname, jdate, jtime, buffer)
    character(len=*), intent(in) :: fname, vname
    integer, intent(in) :: jdate, jtime
    type(*), intent(in) :: buffer(*)
    write3 = capi_write3(c_text(fname), c_text(vname), jdate, jtime, buffer) /= 0
  end function write3

  ! Writes the window of columns col0..col1, rows row0..row1 and layers
  ! lay0..lay1 of the step jdate:jtime of variable `vname` (or ALLVAR3) from
  ! `buffer`, packed columns fastest.  On files shared by the processes of
  ! an MPI run every process calls it with its own window.
  logical function write3_window(fname, vname, jdate, jtime, col0, col1, row0, row1, lay0, lay1, buffer)
    character(len=*), intent(in) :: fname, vname
    integer, intent(in) :: jdate, jtime, col0, col1, row0, row1, lay0, lay1
    type(*), intent(in) :: buffer(*)
    write3_window = capi_write3_window(c_text(fname), c_text(vname), jdate, jtime, col0, col1, row0, row1, &
                                       lay0, lay1, buffer) /= 0
  end function write3_window
#ifdef VANTA_MPI

  ! Made by every process of the communicator `comm` (a Fortran handle, as
  ! MPI_COMM_WORLD from the mpi module) after MPI_Init: from then on netCDF
  ! files are shared by those processes, and open3, write3, write3_window,
  ! interp3, interpx, close3 and shut3 on them are made by all of them in
  ! the same order.  MPI_COMM_NULL makes files each process's own again.
  logical function init_mpi(comm)
    integer, intent(in) :: comm
    init_mpi = capi_init_mpi(comm) /= 0
  end function init_mpi
#endif

  ! Every layer of variable `vname` at jdate:jtime, interpolated in time,
  ! into `buffer` of `bsize` values.
  logical function interp3(fname, vname, caller, jdate, jtime, bsize, buffer)
    character(len=*), intent(in) :: fname, vname, caller
    integer, intent(in) :: jdate, jtime, bsize
    type(*) :: buffer(*)
    interp3 = capi_interp3(c_text(fname), c_text(vname), c_text(caller), jdate, jtime, bsize, buffer) /= 0
  end function interp3

  ! The window of columns col0..col1, rows row0..row1 and layers
  ! lay0..lay1 of variable `vname` at jdate:jtime into `buffer`.
  logical function interpx(fname, vname, caller, col0, col1, row0, row1, lay0, lay1, jdate, jtime, buffer)
    character(len=*), intent(in) :: fname, vname, caller
    integer, intent(in) :: col0, col1, row0, row1, lay0, lay1, jdate, jtime
    type(*) :: buffer(*)
    interpx = capi_interpx(c_text(fname), c_text(vname), c_text(caller), col0, col1, row0, row1, lay0, lay1, &
                           jdate, jtime, buffer) /= 0
  end function interpx

  ! ------------------------------------------------------------ the calendar

  ! Adds `tstep` to the date and time in place and normalises them.
  subroutine nextime(jdate, jtime, tstep)
    integer, intent(inout) :: jdate, jtime
    integer, intent(in) :: tstep
    integer(c_int) :: date, time
    date = jdate
    time = jtime
    call capi_nextime(date, time, tstep)
    jdate = date
    jtime = time
  end subroutine nextime

  ! Seconds from adate:atime to zdate:ztime.
  integer function secsdiff(adate, atime, zdate, ztime)
    integer, intent(in) :: adate, atime, zdate, ztime
    secsdiff = capi_secsdiff(adate, atime, zdate, ztime)
  end function secsdiff

  ! Record number of the step that holds jdate:jtime, with its date and
  ! time; -1 before the start (cdate and ctime are then left as they were).
  integer function currec(jdate, jtime, sdate, stime, tstep, cdate, ctime)
    integer, intent(in) :: jdate, jtime, sdate, stime, tstep
    integer, intent(inout) :: cdate, ctime
    integer(c_int) :: date, time
    date = cdate
    time = ctime
    currec = capi_currec(jdate, jtime, sdate, stime, tstep, date, time)
    cdate = date
    ctime = time
  end function currec

  ! The date and time as 24 characters of text.
  function dt2str(jdate, jtime) result(text)
    integer, intent(in) :: jdate, jtime
    character(len=24) :: text
    character(kind=c_char) :: field(24)
    integer :: n
    field = ' '
    n = capi_dt2str(jdate, jtime, field, int(size(field), c_size_t))
    call field_from_c(field, text)
  end function dt2str

  ! ------------------------------------------------------------ grid descriptions

  ! The grid `gname` of the grid description file with its coordinate
  ! system.
  logical function dscgrid(gname, cname, ctype, p_alp, p_bet, p_gam, xcent, ycent, xorig, yorig, &
                           xcell, ycell, ncols, nrows, nthik)
    character(len=*), intent(in) :: gname
    character(len=*), intent(inout) :: cname
    integer, intent(inout) :: ctype, ncols, nrows, nthik
    double precision, intent(inout) :: p_alp, p_bet, p_gam, xcent, ycent, xorig, yorig, xcell, ycell
    type(c_grid) :: grid
    character(len=NAMLEN3) :: name
    dscgrid = capi_dscgrid(c_text(gname), grid) /= 0
    if (.not. dscgrid) return
    call field_from_c(grid%cname, name)
    cname = name
    ctype = grid%ctype
    p_alp = grid%p_alp
    p_bet = grid%p_bet
    p_gam = grid%p_gam
    xcent = grid%xcent
    ycent = grid%ycent
    xorig = grid%xorig
    yorig = grid%yorig
    xcell = grid%xcell
    ycell = grid%ycell
    ncols = grid%ncols
    nrows = grid%nrows
    nthik = grid%nthik
  end function dscgrid

  ! ------------------------------------------------------------ map transforms

  ! The conversion from system `in_system` in zone `in_zone` with the
  ! parameters `in_params` to `out_system`, `out_zone`, `out_params` on
  ! spheroid `spheroid` (the engine's codes; angles in the parameters
  ! packed as degrees * 1000000 + minutes * 1000 + seconds).  Release it
  ! with transform_free.
  function transform_new(in_system, in_zone, in_params, out_system, out_zone, out_params, spheroid) result(t)
    integer, intent(in) :: in_system, in_zone, out_system, out_zone, spheroid
    double precision, intent(in) :: in_params(ENGINE_NPARMS), out_params(ENGINE_NPARMS)
    type(transform) :: t
    t%handle = capi_transform_new(in_system, in_zone, in_params, out_system, out_zone, out_params, spheroid)
  end function transform_new

  ! 0, the status of a set-up the engine refused, or -1 when the transform
  ! could not be made.
  integer function transform_setup_status(t)
    type(transform), intent(in) :: t
    transform_setup_status = capi_transform_setup_status(t%handle)
  end function transform_setup_status

  ! Converts (x, y) (degrees for a geographic side, metres for a projected
  ! one) into (out_x, out_y); returns the engine's status for the point.
  integer function transform_point(t, x, y, out_x, out_y)
    type(transform), intent(in) :: t
    double precision, intent(in) :: x, y
    double precision, intent(out) :: out_x, out_y
    real(c_double) :: cx, cy
    cx = 0
    cy = 0
    transform_point = capi_transform_point(t%handle, x, y, cx, cy)
    out_x = cx
    out_y = cy
  end function transform_point

  ! Releases the transform.
  subroutine transform_free(t)
    type(transform), intent(inout) :: t
    call capi_transform_free(t%handle)
    t%handle = c_null_ptr
  end subroutine transform_free

end module vanta
