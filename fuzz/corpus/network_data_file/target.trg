# a target file
THEO	S2  TRK 1	0 f	0 f	0 f	0 f	0 f	1.5 w
POINT	Messpunkt1	5 FIX	8 FLT	1 UNK
POINT	Messpunkt2	6 0	-2 1	0.5 x
SCALE	B1  1  2  3 1.5 100 0
PDIR	S2  Messpunkt1   0.0003   0.0004
DIST	S2  Messpunkt1   0.0001
SDIR	S1  P1   0.0005   0.0006
PTDST	P1  Messpunkt1   0.0002
PTHDIF	P1  Messpunkt1   0.0007
RELAT	P1  Messpunkt1
POINT	P3	inf f	2 f
