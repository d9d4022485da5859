#pragma once

// The sale driver's NFC-e mode (CargaNFCe.cpp): fiscal sales concluded through the real service.

#include <QStringList>

namespace CargaNFCe {

// args as the driver got them: <database> nfce <usuario> <terminal> <vendas> <ca.pem>.
int Concluir(const QStringList& args);
// args: <database> resolver <usuario> <terminal> <venda> <ca.pem>.
int Resolver(const QStringList& args);

} // namespace CargaNFCe
