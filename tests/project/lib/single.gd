# Single-precision arithmetic for expected values. The engine's vectors hold 32-bit floats and
# the library computes in them; GDScript computes in 64 bits. A product or a sum of two 32-bit
# floats, computed in 64 bits and then rounded once to 32 bits, is the correctly rounded 32-bit
# result, and so is the square root: so f(f(a) * f(b)) is what 32-bit code gets for a * b.
extends Reference


# `x` rounded to the nearest 32-bit float.
static func f(x: float) -> float:
	var held := PoolRealArray([x])
	return held[0]


static func mul(a: float, b: float) -> float:
	return f(f(a) * f(b))


static func add(a: float, b: float) -> float:
	return f(f(a) + f(b))


static func sub(a: float, b: float) -> float:
	return f(f(a) - f(b))


static func div(a: float, b: float) -> float:
	return f(f(a) / f(b))


static func sqrt32(a: float) -> float:
	return f(sqrt(f(a)))


# The 32-bit float next to `x` towards +infinity (`steps` > 0) or -infinity (`steps` < 0).
static func next(x: float, steps := 1) -> float:
	var bytes := StreamPeerBuffer.new()
	bytes.put_float(x)
	bytes.seek(0)
	var bits := bytes.get_32()
	bits += steps if x >= 0.0 else -steps
	bytes.clear()
	bytes.put_32(bits)
	bytes.seek(0)
	return bytes.get_float()
