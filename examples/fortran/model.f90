! model: a small model run through vanta's Fortran module.
!
!   MODEL_OUT=model.nc ./model
!
! Creates the gridded file named by the logical name MODEL_OUT, writes a day
! of hourly ozone steps into it, reads them back interpolated at the half
! hours and converts the grid's corners to longitude and latitude.  The C
! program examples/c/model.c does the same and prints the same lines.
program model
  use vanta
  implicit none
  integer, parameter :: NCOLS = 8, NROWS = 6, NLAYS = 3, NSTEPS = 25
  character(len=*), parameter :: FILE_NAME = 'MODEL_OUT', PROGNAME = 'MODEL'
  real :: conc(NCOLS, NROWS, NLAYS)
  integer :: c, r, l, h, k, date, time
  double precision :: lambert(ENGINE_NPARMS), geographic(ENGINE_NPARMS), xs(4), ys(4), lon, lat
  character(len=10), parameter :: corner(4) = ['south-west', 'south-east', 'north-east', 'north-west']
  type(transform) :: to_lonlat

  ! 1. Describe the file in the description record fdesc3 and create it.
  fdesc3%ftype = GRDDED3
  fdesc3%sdate = 2015200
  fdesc3%stime = 0
  fdesc3%tstep = 10000
  fdesc3%nvars = 1
  fdesc3%ncols = NCOLS
  fdesc3%nrows = NROWS
  fdesc3%nlays = NLAYS
  fdesc3%nthik = 1
  fdesc3%gdtyp = 2          ! Lambert conformal conic
  fdesc3%p_alp = 33.0d0
  fdesc3%p_bet = 45.0d0
  fdesc3%p_gam = -97.0d0
  fdesc3%xcent = -97.0d0
  fdesc3%ycent = 40.0d0
  fdesc3%xorig = -48000.0d0
  fdesc3%yorig = -36000.0d0
  fdesc3%xcell = 12000.0d0
  fdesc3%ycell = 12000.0d0
  fdesc3%vgtyp = 2
  fdesc3%vgtop = 5000.0
  do k = 0, NLAYS
    fdesc3%vglvls(k + 1) = 1.0 - 0.1 * k
  end do
  fdesc3%gdnam = 'MODEL_12KM'
  fdesc3%fdesc(1) = 'A day of hourly ozone from the example model'
  fdesc3%vname(1) = 'O3'
  fdesc3%units(1) = 'ppbV'
  fdesc3%vdesc(1) = 'ozone'
  fdesc3%vtype(1) = M3REAL
  if (.not. open3(FILE_NAME, FSCREA3, PROGNAME)) call fail('Could not create MODEL_OUT')

  ! 2. A day of hourly steps: the array in the file's order as it stands.
  date = fdesc3%sdate
  time = fdesc3%stime
  do h = 0, NSTEPS - 1
    do l = 1, NLAYS
      do r = 1, NROWS
        do c = 1, NCOLS
          conc(c, r, l) = ozone(c, r, l, h)
        end do
      end do
    end do
    if (.not. write3(FILE_NAME, 'O3', date, time, conc)) call fail('Could not write O3')
    call nextime(date, time, fdesc3%tstep)
  end do

  ! 3. Read back: what the file holds, then every layer at half hours,
  !    interpolated between the two hours around them.
  if (.not. desc3(FILE_NAME)) call fail('Could not describe MODEL_OUT')
  write (*, '(a, ": grid ", a, ", ", i0, " x ", i0, " cells, ", i0, " layers, ", i0, " steps of ", i6.6, &
             &" from ", i0, ":", i6.6)') FILE_NAME, trim(fdesc3%gdnam), fdesc3%ncols, fdesc3%nrows, &
             fdesc3%nlays, fdesc3%mxrec, fdesc3%tstep, fdesc3%sdate, fdesc3%stime
  write (*, '(a)') 'O3 at column 3, row 2, layer 1:'
  do h = 0, NSTEPS - 2, 6
    date = fdesc3%sdate
    time = fdesc3%stime
    call nextime(date, time, h * 10000 + 3000)
    if (.not. interp3(FILE_NAME, 'O3', PROGNAME, date, time, size(conc), conc)) call fail('Could not read O3')
    write (*, '(2x, i0, ":", i6.6, 1x, a, 1x, f8.4, " between ", f0.4, " and ", f0.4)') date, time, &
        dt2str(date, time), conc(3, 2, 1), ozone(3, 2, 1, h), ozone(3, 2, 1, h + 1)
  end do

  ! 4. The grid's corners in longitude and latitude: a transform from the
  !    grid's Lambert conformal conic projection (system 4; the engine's
  !    parameters hold angles packed as degrees * 1000000 + minutes * 1000
  !    + seconds) to geographic coordinates (system 0), on GRS 1980
  !    (spheroid 8).
  lambert = 0
  lambert(3) = 33000000.0d0   ! first standard parallel, 33 degrees
  lambert(4) = 45000000.0d0   ! second standard parallel
  lambert(5) = -97000000.0d0  ! central meridian
  lambert(6) = 40000000.0d0   ! latitude of the origin
  geographic = 0
  to_lonlat = transform_new(4, 62, lambert, 0, 0, geographic, 8)
  if (transform_setup_status(to_lonlat) /= 0) call fail('Could not set the projection up')
  xs = [fdesc3%xorig, fdesc3%xorig + fdesc3%ncols * fdesc3%xcell, fdesc3%xorig + fdesc3%ncols * fdesc3%xcell, &
        fdesc3%xorig]
  ys = [fdesc3%yorig, fdesc3%yorig, fdesc3%yorig + fdesc3%nrows * fdesc3%ycell, &
        fdesc3%yorig + fdesc3%nrows * fdesc3%ycell]
  write (*, '(a)') 'corners of the grid, longitude and latitude:'
  do k = 1, 4
    if (transform_point(to_lonlat, xs(k), ys(k), lon, lat) /= 0) call fail('Could not convert a corner')
    write (*, '(2x, a, 1x, f10.4, 1x, f9.4)') corner(k), lon, lat
  end do
  call transform_free(to_lonlat)

  ! 5. Close the file and end the run through the library.
  if (.not. close3(FILE_NAME)) call fail('Could not close MODEL_OUT')
  flush (6)
  call m3exit(PROGNAME, 0, 0, 'model done', 0)

contains

  ! Ozone of cell (c, r), layer l at hour h of the day.
  real function ozone(c, r, l, h)
    integer, intent(in) :: c, r, l, h
    ozone = 20.0 + c + 0.5 * r + 2.0 * l + 0.25 * h * h
  end function ozone

  ! Ends the run through the library: the reason in the log, status 2.
  subroutine fail(message)
    character(len=*), intent(in) :: message
    call m3exit(PROGNAME, 0, 0, message, 2)
    stop 2
  end subroutine fail

end program model
