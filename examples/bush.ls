# A three-dimensional bush: each apex A puts out three branches, rolled
# 112.5 and 157.5 degrees apart, each carrying a small polygon leaf L.
7
22.5
10
A
A=[&FL!A]>>>>>'[&FL!A]>>>>>>>'[&FL!A]
F=S>>>>>F
S=FL
L=['''^^{-f+f+f-|-f+f+f}]
@
