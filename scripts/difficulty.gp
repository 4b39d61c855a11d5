# The difficulty chart: win rate per stage and profile, and the share of runs reaching each stage.
set terminal pngcairo size 1100,760 font "DejaVu Sans,11"
set output out
set multiplot layout 2,1 title "Skyblade difficulty: ".title
set key outside right top
set grid ytics xtics
set xrange [0.5:*]
set xtics 10
set mxtics 2
# The stages after the authored ones are generated.
set arrow from authored+0.5, graph 0 to authored+0.5, graph 1 nohead dt 2 lc rgb "#888888"
set label "generated" at authored+1.5, graph 0.06 tc rgb "#666666"
set yrange [0:105]
set ylabel "win rate (%)"
set style line 1 lc rgb "#2f6fb0" lw 2 pt 7 ps 0.8
set style line 2 lc rgb "#2e9e4f" lw 2 pt 5 ps 0.8
set style line 3 lc rgb "#d9822b" lw 2 pt 9 ps 0.9
set style line 4 lc rgb "#b03a6f" lw 2 pt 11 ps 0.9
set title "Win rate of one stage, played from its start"
plot rates using 1:($2*100) with linespoints ls 1 title "perfect", \
     rates using 1:($3*100) with linespoints ls 2 title "skilled", \
     rates using 1:($4*100) with linespoints ls 3 title "casual", \
     rates using 1:($5*100) with linespoints ls 4 title "novice"
set title "Runs from Stage1 that get to play the stage (any failure ends the run)"
set ylabel "runs reaching (%)"
set xlabel "stage"
plot reach using 1:2 with steps ls 1 title "perfect", \
     reach using 1:3 with steps ls 2 title "skilled", \
     reach using 1:4 with steps ls 3 title "casual", \
     reach using 1:5 with steps ls 4 title "novice"
unset multiplot
