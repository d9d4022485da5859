#include "app/IniciarSistema.h"

int main(int argc, char** argv)
{
    return IniciarSistema(argc, argv);
}
