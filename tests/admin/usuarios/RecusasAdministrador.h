#pragma once

// What "Usuários" answers when a change would leave the shop without an administrator who can
// log in.

inline const char* const kNaoDesativa = "Não é possível desativar o último administrador ativo do sistema.\r\n"
                                        "Cadastre ou ative outro administrador antes.";
inline const char* const kNaoExclui = "Não é possível excluir o último administrador ativo do sistema.\r\n"
                                      "Cadastre ou ative outro administrador antes.";
inline const char* const kNaoRetira = "Não é possível retirar o nível de administrador do último administrador ativo "
                                      "do sistema.\r\nCadastre ou ative outro administrador antes.";
