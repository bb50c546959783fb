# c
THEO	S1  a b	1 f	2 f	3 w	0.1 f	0.2 f	0.3 f
POINT	P1	abc f	2 f	3 f
PDIR	S1 P1 0.001 0.002
