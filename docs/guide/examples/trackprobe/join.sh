# The join, once every task of the array has ended: the two header lines of
# the first day's table, then every day's records in the order of days.txt,
# written beside month.csv and renamed when whole.
set -eu
first=$(head -n 1 days.txt)
head -n 2 "tables/$first.csv" > month.csv.part
while read -r day; do
  tail -n +3 "tables/$day.csv" >> month.csv.part
done < days.txt
mv month.csv.part month.csv
