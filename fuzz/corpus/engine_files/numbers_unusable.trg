POINT	P1	inf f	2 f	1e999 w
