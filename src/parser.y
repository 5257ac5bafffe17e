%{
#include "sepnf.h"
%}
%define api.token.prefix {TOK_}
%token END 0 "$end"
%%
input: %empty ;
%%
void yyerror(const char *) {}
