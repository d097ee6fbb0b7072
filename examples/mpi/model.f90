! model_mpi: a model decomposed into blocks that writes one gridded file
! from all of its processes through vanta's Fortran module.
!
!   MODEL_OUT=model.nc mpirun -np 4 ./model_mpi_f
!
! The processes split the grid into blocks of columns and rows; each one
! computes its block of a few hourly ozone steps and writes it with
! write3_window, all of them into the one file named by the logical name
! MODEL_OUT.  Then each reads its own block back at the half hours with
! interpx and rank 0 prints what the run wrote.  The C++ program
! examples/mpi/model.cpp does the same and prints the same lines.
program model_mpi
  use mpi
  use vanta
  implicit none
  integer, parameter :: NCOLS = 12, NROWS = 10, NLAYS = 3, NSTEPS = 4
  integer, parameter :: SDATE = 2015200, STIME = 0, TSTEP = 10000
  character(len=*), parameter :: FILE_NAME = 'MODEL_OUT', PROGNAME = 'MODEL_MPI'
  real, allocatable :: block(:, :, :)
  integer :: ierr, rank, nprocs, dims(2), col0, col1, row0, row1, c, r, l, h, k, date, time
  double precision :: off, total, largest, sum_all

  call MPI_Init(ierr)
  call MPI_Comm_rank(MPI_COMM_WORLD, rank, ierr)
  call MPI_Comm_size(MPI_COMM_WORLD, nprocs, ierr)

  ! 1. The processes share the library's files from here on.
  if (.not. init_mpi(MPI_COMM_WORLD)) call fail('Could not share files among the processes')

  ! 2. This process's block: a grid of px x py blocks as MPI proposes.
  dims = 0
  call MPI_Dims_create(nprocs, 2, dims, ierr)
  call part(NCOLS, dims(1), mod(rank, dims(1)), col0, col1)
  call part(NROWS, dims(2), rank / dims(1), row0, row1)
  allocate (block(col0:col1, row0:row1, NLAYS))

  ! 3. Every process creates the file (collective), then writes its block
  !    of each step: the array in the file's order as it stands.
  fdesc3%ftype = GRDDED3
  fdesc3%sdate = SDATE
  fdesc3%stime = STIME
  fdesc3%tstep = TSTEP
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
  fdesc3%xorig = -72000.0d0
  fdesc3%yorig = -60000.0d0
  fdesc3%xcell = 12000.0d0
  fdesc3%ycell = 12000.0d0
  fdesc3%vgtyp = 2
  fdesc3%vgtop = 5000.0
  do k = 0, NLAYS
    fdesc3%vglvls(k + 1) = 1.0 - 0.1 * k
  end do
  fdesc3%gdnam = 'MODEL_12KM'
  fdesc3%fdesc(1) = 'Hourly ozone from the example model on many processes'
  fdesc3%vname(1) = 'O3'
  fdesc3%units(1) = 'ppbV'
  fdesc3%vdesc(1) = 'ozone'
  fdesc3%vtype(1) = M3REAL
  if (.not. open3(FILE_NAME, FSCREA3, PROGNAME)) call fail('Could not create MODEL_OUT')
  date = SDATE
  time = STIME
  do h = 0, NSTEPS - 1
    do l = 1, NLAYS
      do r = row0, row1
        do c = col0, col1
          block(c, r, l) = ozone(c, r, l, h)
        end do
      end do
    end do
    if (.not. write3_window(FILE_NAME, 'O3', date, time, col0, col1, row0, row1, 1, NLAYS, block)) &
        call fail('Could not write O3')
    call nextime(date, time, TSTEP)
  end do

  ! 4. Each process reads its block back at the half hours, interpolated
  !    between the two hours around them, and measures how far it is from
  !    the mean of the two hours.
  if (rank == 0) write (*, '(a, i0, "x", i0, " cells, ", i0, " layers, ", i0, " steps written by ", i0, &
                             &" blocks (", i0, " x ", i0, ")")') 'MODEL_OUT: grid ', NCOLS, NROWS, NLAYS, NSTEPS, &
                             nprocs, dims(1), dims(2)
  do h = 0, NSTEPS - 2
    date = SDATE
    time = STIME
    call nextime(date, time, h * 10000 + 3000)
    if (.not. interpx(FILE_NAME, 'O3', PROGNAME, col0, col1, row0, row1, 1, NLAYS, date, time, block)) &
        call fail('Could not read O3')
    off = 0
    total = 0
    do l = 1, NLAYS
      do r = row0, row1
        do c = col0, col1
          off = max(off, abs(block(c, r, l) - 0.5d0 * (ozone(c, r, l, h) + ozone(c, r, l, h + 1))))
          total = total + block(c, r, l)
        end do
      end do
    end do
    call MPI_Reduce(off, largest, 1, MPI_DOUBLE_PRECISION, MPI_MAX, 0, MPI_COMM_WORLD, ierr)
    call MPI_Reduce(total, sum_all, 1, MPI_DOUBLE_PRECISION, MPI_SUM, 0, MPI_COMM_WORLD, ierr)
    if (rank == 0) write (*, '(2x, i0, ":", i6.6, " mean O3 ", f10.4, ", largest error ", f10.4)') date, time, &
        sum_all / (NCOLS * NROWS * NLAYS), largest
  end do

  ! 5. Close the file and end the library's run, every process alike.
  if (.not. close3(FILE_NAME)) call fail('Could not close MODEL_OUT')
  if (.not. shut3()) call fail('Could not shut the library down')
  call MPI_Finalize(ierr)

contains

  ! Ozone of cell (c, r), layer l at hour h.
  real function ozone(c, r, l, h)
    integer, intent(in) :: c, r, l, h
    ozone = 20.0 + c + 0.5 * r + 2.0 * l + 0.25 * h * h
  end function ozone

  ! First and last index (from 1) of part i of n nearly equal parts of
  ! 1..size.
  subroutine part(size, n, i, first, last)
    integer, intent(in) :: size, n, i
    integer, intent(out) :: first, last
    first = 1 + i * size / n
    last = (i + 1) * size / n
  end subroutine part

  ! Ends the run through the library: the reason in the log, status 2.
  subroutine fail(message)
    character(len=*), intent(in) :: message
    call m3exit(PROGNAME, 0, 0, message, 2)
    stop 2
  end subroutine fail

end program model_mpi
