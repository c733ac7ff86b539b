# Assembled by hand-built "-cc1as" commands through the staged adapter.
	.text
	.globl	answer
answer:
	movl	$42, %eax
	ret
