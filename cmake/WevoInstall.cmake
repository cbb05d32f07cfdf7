# Installing wevo and wevo-cli as a desktop program, and the .deb package
