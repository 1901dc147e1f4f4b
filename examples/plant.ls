# A branching plant: every apex X sends out three shoots around the stem,
# and each stem segment doubles in length every generation.
7
25.7
8
X
X=F[+X]>>[-X]>[&X]FX
F=FF
@
