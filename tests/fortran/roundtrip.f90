! The library from Fortran, through the module vanta: writes a gridded file
! (logical name F_FILE) of a REAL and a DOUBLE PRECISION variable from
! Fortran arrays, reads it back with interpolation at the steps and half
! steps and as windows, and checks the description record, grid
! descriptions and the calendar.
!
! It also converts points with map transforms, and ends a run through an
! exit handler set from Fortran (m3exit, an illegal packed angle).
!
! Whatever it wrote and read goes, in order, to the stream file named by
! the environment variable DUMP, for the test that compares it with the
! file as netCDF and the C++ routines read it (tests/bindings).  Prints one
! line per failed check and ends with "N passed, N failed"; the exit status
! is 1 when a check failed.
! What the test's exit handler saw: its calls, counted in the integer its
! context points to, and the last status.
module exit_record
  use, intrinsic :: iso_c_binding, only: c_f_pointer, c_int, c_ptr
  implicit none
  integer :: last_status = -1
contains
  subroutine on_exit(status, context) bind(c)
    integer(c_int), value :: status
    type(c_ptr), value :: context
    integer, pointer :: calls
    call c_f_pointer(context, calls)
    calls = calls + 1
    last_status = status
  end subroutine on_exit
end module exit_record

program roundtrip
  use, intrinsic :: iso_c_binding, only: c_loc
  use exit_record
  use vanta
  implicit none
  integer, parameter :: NC = 5, NR = 4, NL = 3, NSTEPS = 5
  ! Steps every hour from 2020366:220000, the last day of a leap year.
  integer, parameter :: SDATE = 2020366, STIME = 220000, TSTEP = 10000
  character(len=*), parameter :: FNAME = 'F_FILE', PROGNAME = 'FORTRANTEST'
  real :: conc(NC, NR, NL), window(3, 3, 2)
  double precision :: dens(NC, NR, NL)
  integer :: k, date, time, dump, passed = 0, failed = 0
  integer, target :: exit_calls = 0
  character(len=512) :: path

  call get_environment_variable('DUMP', path)
  open (newunit=dump, file=trim(path), access='stream', form='unformatted', status='replace')

  call describe()
  call check(open3(FNAME, FSNEW3, PROGNAME), 'open3 FSNEW3')
  date = SDATE
  time = STIME
  do k = 0, NSTEPS - 1
    call fill(dble(k))
    call check(write3(FNAME, 'CONC', date, time, conc), 'write3 CONC')
    call check(write3(FNAME, 'DENS', date, time, dens), 'write3 DENS')
    write (dump) conc, dens
    call nextime(date, time, TSTEP)
  end do
  call check(date == 2021001 .and. time == 30000, 'nextime over the new year')
  call check(sync3(FNAME), 'sync3')

  call check_record()

  ! Every step and half step: both variables whole, and a window of
  ! columns 2..4, rows 1..3, layers 2..3.
  date = SDATE
  time = STIME
  do k = 0, 2 * (NSTEPS - 1)
    call check(interp3(FNAME, 'CONC', PROGNAME, date, time, size(conc), conc), 'interp3 CONC')
    call check(interp3(FNAME, 'DENS', PROGNAME, date, time, size(dens), dens), 'interp3 DENS')
    call check(interpx(FNAME, 'CONC', PROGNAME, 2, 4, 1, 3, 2, 3, date, time, window), 'interpx CONC')
    write (dump) conc, dens, window
    call nextime(date, time, 3000)
  end do
  call check(.not. interp3(FNAME, 'CONC', PROGNAME, date, time, size(conc), conc), 'interp3 past the end fails')
  call check(close3(FNAME), 'close3')
  call check(.not. close3(FNAME), 'close3 of a closed file fails')
  close (dump)

  call check_grids()
  call check_calendar()
  call check_transforms()
  call check_exit()

  write (*, '(i0, " passed, ", i0, " failed")') passed, failed
  if (failed > 0) error stop 1

contains

  subroutine check(condition, what)
    logical, intent(in) :: condition
    character(len=*), intent(in) :: what
    if (condition) then
      passed = passed + 1
    else
      failed = failed + 1
      write (*, '("check failed: ", a)') what
    end if
  end subroutine check

  subroutine describe()
    integer :: l
    fdesc3%ftype = GRDDED3
    fdesc3%sdate = SDATE
    fdesc3%stime = STIME
    fdesc3%tstep = TSTEP
    fdesc3%nvars = 2
    fdesc3%ncols = NC
    fdesc3%nrows = NR
    fdesc3%nlays = NL
    fdesc3%nthik = 1
    fdesc3%gdtyp = 2
    fdesc3%p_alp = 30.0d0
    fdesc3%p_bet = 60.0d0
    fdesc3%p_gam = -90.0d0
    fdesc3%xcent = -90.0d0
    fdesc3%ycent = 40.0d0
    fdesc3%xorig = -30000.0d0
    fdesc3%yorig = -24000.0d0
    fdesc3%xcell = 12000.0d0
    fdesc3%ycell = 12000.0d0
    fdesc3%vgtyp = 2
    fdesc3%vgtop = 5000.0
    do l = 0, NL
      fdesc3%vglvls(l + 1) = 1.0 - 0.2 * l
    end do
    fdesc3%gdnam = 'F_GRID'
    fdesc3%fdesc(1) = 'written from Fortran'
    ! Assigned longer than the field: cut to 16 characters.
    fdesc3%vname(1) = 'CONC'
    fdesc3%units(1) = 'ppmV and a long tail'
    fdesc3%vdesc(1) = 'a concentration'
    fdesc3%vtype(1) = M3REAL
    fdesc3%vname(2) = 'DENS'
    fdesc3%units(2) = 'kg/m3'
    fdesc3%vdesc(2) = 'a density'
    fdesc3%vtype(2) = M3DBLE
  end subroutine describe

  ! Step k's values: nothing an exact binary fraction, so that reads compare
  ! the arithmetic bit for bit.
  subroutine fill(k)
    double precision, intent(in) :: k
    integer :: c, r, l
    do l = 1, NL
      do r = 1, NR
        do c = 1, NC
          conc(c, r, l) = real(50d0 + 40d0 * sin(0.7d0 * c + 0.3d0 * r + 0.5d0 * l + 0.4d0 * k))
          dens(c, r, l) = 1.2d0 * exp(-0.1d0 * l) * (1d0 + 0.01d0 * k) + 1d-3 * c * r
        end do
      end do
    end do
  end subroutine fill

  ! desc3 fills fdesc3 from the file, texts blank-padded.
  subroutine check_record()
    fdesc3 = fdesc3_type()
    call check(desc3(FNAME), 'desc3')
    call check(fdesc3%ftype == GRDDED3 .and. fdesc3%ncols == NC .and. fdesc3%nrows == NR .and. fdesc3%nlays == NL, &
               'desc3: the grid')
    call check(fdesc3%mxrec == NSTEPS .and. fdesc3%sdate == SDATE .and. fdesc3%tstep == TSTEP, 'desc3: the steps')
    call check(fdesc3%vname(1) == 'CONC' .and. fdesc3%vname(2) == 'DENS' .and. fdesc3%nvars == 2, 'desc3: names')
    call check(fdesc3%units(1) == 'ppmV and a long ' .and. fdesc3%units(2) == 'kg/m3', 'desc3: units, cut to 16')
    call check(fdesc3%vtype(1) == M3REAL .and. fdesc3%vtype(2) == M3DBLE, 'desc3: types')
    call check(fdesc3%gdnam == 'F_GRID' .and. fdesc3%upnam == PROGNAME, 'desc3: grid and program names')
    call check(fdesc3%fdesc(1) == 'written from Fortran' .and. fdesc3%vdesc(2) == 'a density', 'desc3: descriptions')
    call check(abs(fdesc3%vglvls(2) - 0.8) < 1e-6 .and. fdesc3%xcell == 12000.0d0, 'desc3: numbers')
  end subroutine check_record

  ! dscgrid: a grid, and one whose coordinate system is missing.
  subroutine check_grids()
    character(len=16) :: cname
    character(len=20) :: long_name
    integer :: ctype, ncols, nrows, nthik, unit
    double precision :: p_alp, p_bet, p_gam, xcent, ycent, xorig, yorig, xcell, ycell
    character(len=512) :: griddesc
    call get_environment_variable('GRIDDESC', griddesc)
    open (newunit=unit, file=trim(griddesc), status='replace', action='write')
    write (unit, '(a)') '! grids of the Fortran test', "'LAM_40N90W'", '  2  30.0  60.0  -90.0  -90.0  40.0', "' '", &
        "'F_GRID'", "'LAM_40N90W'  -30000.0  -24000.0  12000.0  12000.0  5  4  1", "'ORPHAN'", &
        "'NOWHERE'  0.0  0.0  1000.0  1000.0  6  7  2", "' '"
    close (unit)
    call check(dscgrid('F_GRID', cname, ctype, p_alp, p_bet, p_gam, xcent, ycent, xorig, yorig, xcell, ycell, &
                       ncols, nrows, nthik), 'dscgrid F_GRID')
    call check(cname == 'LAM_40N90W' .and. ctype == 2 .and. p_bet == 60.0d0 .and. xorig == -30000.0d0, &
               'dscgrid: the coordinate system and origin')
    call check(ncols == NC .and. nrows == NR .and. nthik == 1, 'dscgrid: the size')
    ! A 20-character field holding a short name works.
    long_name = 'ORPHAN'
    call check(dscgrid(long_name, cname, ctype, p_alp, p_bet, p_gam, xcent, ycent, xorig, yorig, xcell, ycell, &
                       ncols, nrows, nthik), 'dscgrid ORPHAN')
    call check(cname == 'NOWHERE' .and. ctype == NOVALUE3 .and. p_alp == dble(BADVALUE3), &
               'dscgrid: the missing coordinate system')
    call check(.not. dscgrid('NO_SUCH_GRID', cname, ctype, p_alp, p_bet, p_gam, xcent, ycent, xorig, yorig, &
                             xcell, ycell, ncols, nrows, nthik), 'dscgrid of a grid not there')
  end subroutine check_grids

  subroutine check_calendar()
    integer :: d, t, cdate, ctime
    d = 2021001
    t = 0
    call nextime(d, t, -10000)
    call check(d == 2020366 .and. t == 230000, 'nextime back into the leap day')
    call check(secsdiff(2020366, 230000, 2021001, 0) == 3600, 'secsdiff over the new year')
    cdate = -1
    ctime = -1
    call check(currec(2021001, 13000, SDATE, STIME, TSTEP, cdate, ctime) == 4 .and. cdate == 2021001 .and. &
               ctime == 10000, 'currec')
    call check(currec(2020366, 0, SDATE, STIME, TSTEP, cdate, ctime) == -1 .and. ctime == 10000, &
               'currec before the start')
    call check(dt2str(2019185, 120000) == '12:00:00  July 4, 2019', 'dt2str')
  end subroutine check_calendar

  ! Two transforms: the projection's centre, and a point there and back.
  subroutine check_transforms()
    type(transform) :: to_lambert, back
    double precision :: lambert(ENGINE_NPARMS), geographic(ENGINE_NPARMS), x, y, lon, lat
    lambert = 0
    lambert(3:6) = [30000000d0, 60000000d0, -90000000d0, 40000000d0]
    geographic = 0
    to_lambert = transform_new(0, 0, geographic, 4, 61, lambert, 8)
    back = transform_new(4, 61, lambert, 0, 0, geographic, 8)
    call check(transform_setup_status(to_lambert) == 0 .and. transform_setup_status(back) == 0, 'transforms set up')
    call check(transform_point(to_lambert, -90d0, 40d0, x, y) == 0 .and. abs(x) < 1d-6 .and. abs(y) < 1d-6, &
               'the centre of the projection')
    call check(transform_point(to_lambert, -100d0, 35d0, x, y) == 0 .and. x < -800000 .and. y < 0, &
               'a point south-west of the centre')
    call check(transform_point(back, x, y, lon, lat) == 0 .and. abs(lon + 100) < 1d-9 .and. abs(lat - 35) < 1d-9, &
               'and back')
    call check(transform_point(to_lambert, -90d0, 91d0, x, y) /= 0, 'a latitude beyond the pole')
    call transform_free(to_lambert)
    call transform_free(back)
  end subroutine check_transforms

  ! An exit handler set from Fortran: m3exit and an illegal packed angle
  ! return to the caller, and the library goes on.
  subroutine check_exit()
    type(transform) :: t
    double precision :: lambert(ENGINE_NPARMS), geographic(ENGINE_NPARMS)
    call set_exit_handler(on_exit, c_loc(exit_calls))
    call m3exit(PROGNAME, 0, 0, 'ended by the test', 3)
    call check(exit_calls == 1 .and. last_status == 3, 'm3exit returns through the exit handler')
    lambert = 0
    lambert(3:6) = [30061000d0, 60000000d0, -90000000d0, 40000000d0]  ! 30 degrees 61 minutes
    geographic = 0
    t = transform_new(0, 0, geographic, 4, 61, lambert, 8)
    call check(transform_setup_status(t) == -1 .and. exit_calls == 2 .and. last_status == 16, &
               'an illegal packed angle returns through the exit handler')
    call transform_free(t)
    call m3mesg('a line after the end of a run')
    call check(init3() >= 0, 'the library starts again')
    call set_exit_handler()
  end subroutine check_exit

end program roundtrip
