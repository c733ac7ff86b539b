.code
answer proc
  mov eax, 42
  ret
answer endp
end
