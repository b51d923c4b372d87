// The game frame arrives with the game rules.
