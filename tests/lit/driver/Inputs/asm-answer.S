// An assembler source that needs the preprocessor and carries no stack note of its own.
#define ANSWER 42
	.text
	.globl answer
	.type answer, @function
answer:
	movl $ANSWER, %eax
	ret
